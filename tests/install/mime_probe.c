// SPDX-License-Identifier: GPL-3.0-or-later
/* Prints the content type the desktop (GLib's shared-mime-info lookup, as
 * file managers use it) gives a file: by its name with --name, by its bytes
 * with --data. Reads XDG_DATA_DIRS like any desktop program. */
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "--name") != 0 && strcmp(argv[1], "--data") != 0)) {
    fprintf(stderr, "usage: mime_probe --name|--data FILE\n");
    return 2;
  }
  gchar* type = NULL;
  if (strcmp(argv[1], "--name") == 0) {
    type = g_content_type_guess(argv[2], NULL, 0, NULL);
  } else {
    gchar* data = NULL;
    gsize length = 0;
    if (!g_file_get_contents(argv[2], &data, &length, NULL)) return 1;
    type = g_content_type_guess(NULL, (const guchar*)data, length, NULL);
    g_free(data);
  }
  gchar* mime = g_content_type_get_mime_type(type);
  printf("%s\n", mime ? mime : type);
  g_free(mime);
  g_free(type);
  return 0;
}
