// SPDX-License-Identifier: GPL-3.0-or-later
// The few native calls the editor makes to the window toolkit under wx (GTK
// on Linux) and the environment it sets for it. One header, an
// implementation for GTK and one for Windows, where each does nothing.
#pragma once

#include <wx/defs.h>

namespace platform {

// Before the toolkit starts: tells it not to set up OpenGL (the window draws
// with Cairo), unless the user chose otherwise. True when it was told.
bool KeepToolkitFromGl();
// Once the toolkit has read it: takes the choice back, so that programs
// started from the editor do not inherit it.
void ForgetToolkitGlChoice();

// Gives a top-level window its native resources before it is first shown.
void RealizeWindow(WXWidget window);

enum class DarkPreference { System, Light, Dark };
// Asks the toolkit for a dark or light look, or the system's; false where it
// cannot be asked.
bool SetDarkPreference(DarkPreference preference);

}  // namespace platform
