// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifndef __WXMSW__

#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/toolkit.h"

namespace platform {

// Steers GTK through the GDK_GL environment variable and GTK's settings object. A GDK_GL already
// set, even to nothing, is left alone and gives false; ForgetToolkitGlChoice removes the variable
// whoever set it, so it belongs only after a true answer.
bool KeepToolkitFromGl() { return !std::getenv("GDK_GL") && setenv("GDK_GL", "disable", 0) == 0; }

void ForgetToolkitGlChoice() { unsetenv("GDK_GL"); }

void RealizeWindow(WXWidget window) { gtk_widget_realize(window); }

bool SetDarkPreference(DarkPreference preference) {
  // GTK restyles native widgets at once when prefer-dark changes.
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  if (preference == DarkPreference::System) {
    // Resetting drops the program's own value, so the system's applies again.
    gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
  } else {
    g_object_set(settings, "gtk-application-prefer-dark-theme", preference == DarkPreference::Dark ? TRUE : FALSE,
                 nullptr);
  }
  return true;
}

}  // namespace platform

#endif  // !__WXMSW__
