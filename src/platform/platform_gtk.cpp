// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifndef __WXMSW__

#include "platform/platform.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdlib>

namespace platform {

// Shows a yes/no error box with GTK and hands addresses to the desktop's default application
// through GIO; the question starts GTK itself, so it needs no earlier toolkit set-up.
MessageAnswer AskErrorQuestion(const char* caption, const char* text) {
  // Without a display named GTK would only print its own complaint.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(display && *display) && !(wayland && *wayland)) return MessageAnswer::Unavailable;
  if (!gtk_init_check(nullptr, nullptr)) return MessageAnswer::Unavailable;
  // The text goes in through "%s", so a percent sign in it is not taken as a format.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_YES_NO, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), caption);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_present(GTK_WINDOW(dialog));
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  // The box leaves the screen only once the pending events are handled.
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  // Closing the box without a button gives another response, which counts as No.
  return response == GTK_RESPONSE_YES ? MessageAnswer::Yes : MessageAnswer::No;
}

bool OpenUrl(const char* url) {
  GError* error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(url, nullptr, &error);
  if (error) g_error_free(error);
  return ok;
}

}  // namespace platform

#endif  // !__WXMSW__
