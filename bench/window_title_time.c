// SPDX-License-Identifier: GPL-3.0-or-later
/* Starts a program and reports how long it takes until a window with the
   given title exists, and the program's resident memory then; then ends the
   program. For whole-process figures of the editor, which docs/performance.md
   records. Usage: window_title_time TITLE PROGRAM [ARGUMENTS...] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int HasTitle(Display* display, Window window, const char* title) {
  char* name = NULL;
  int found = XFetchName(display, window, &name) && name && strcmp(name, title) == 0;
  if (name) XFree(name);
  if (found) return 1;
  Window root, parent, *children = NULL;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) found = HasTitle(display, children[i], title);
  if (children) XFree(children);
  return found;
}

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static long ResidentKiB(pid_t pid) {
  char path[64], line[256];
  long kib = -1;
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* status = fopen(path, "r");
  if (!status) return -1;
  while (fgets(line, sizeof line, status))
    if (sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
  fclose(status);
  return kib;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s TITLE PROGRAM [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  const double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  while (!HasTitle(display, DefaultRootWindow(display), argv[1])) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      fprintf(stderr, "the program ended before the title showed\n");
      return 1;
    }
    if (Now() - start > 60000) {
      kill(pid, SIGKILL);
      fprintf(stderr, "no such window within a minute\n");
      return 1;
    }
    usleep(1000);
  }
  const double shown = Now() - start;
  usleep(200000); /* what it holds once settled */
  printf("%.1f ms, resident %.0f MiB\n", shown, ResidentKiB(pid) / 1024.0);
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  return 0;
}
