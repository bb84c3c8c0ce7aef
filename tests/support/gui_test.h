// Helpers for tests that build real windows (run under Xvfb).
#pragma once

#include <wx/app.h>
#include <wx/window.h>

namespace guitest {

// Runs pending events and idle handlers until nothing is left, so that
// CallAfter, layout and update-UI events have been processed.
void Pump(int rounds = 3);

// Sends a command event with the given id to the window, as a menu item would.
void SendCommand(wxWindow* window, int id);

// Makes the window process an update-UI event for id and returns whether it
// would be enabled.
bool IsCommandEnabled(wxWindow* window, int id);

}  // namespace guitest
