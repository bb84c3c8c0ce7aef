// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon, from the SVG that is also installed for the desktop.
#pragma once

#include <wx/iconbndl.h>

// The SVG text of the icon.
const char* AppIconSvg();

// The icon rendered at the usual window-icon sizes.
wxIconBundle AppIconBundle();
