// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifdef __WXMSW__

#include "platform/toolkit.h"

namespace platform {

// Windows' toolkit sets up no OpenGL at start, and a window has its native
// resources from its creation.
bool KeepToolkitFromGl() { return false; }

void ForgetToolkitGlChoice() {}

void RealizeWindow(WXWidget) {}

// wx 3.2 has no dark look on Windows.
bool SetDarkPreference(DarkPreference) { return false; }

}  // namespace platform

#endif  // __WXMSW__
