// SPDX-License-Identifier: GPL-3.0-or-later
// Main for GUI tests: a real wxApp on the X display (Xvfb in the test
// command), wx assertions turned into test failures, and a watchdog so that a
// forgotten modal dialog fails the run instead of hanging it.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "gui_test.h"
#include "test_env.h"

namespace {

class GuiTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

void StartWatchdog(int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fprintf(stderr, "watchdog: test program ran longer than %d s, aborting\n", seconds);
    std::abort();
  }).detach();
}

// Xvfb resets itself whenever its last client leaves, and refuses new ones
// for that moment; with test programs starting and ending in parallel, one
// starting then failed at once ("cannot initialise the GUI"). A connection of
// our own, made with retries and held until the toolkit has its own, keeps
// the server from resetting under it.
Display* HoldDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  for (int attempt = 0; attempt < 150; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) return display;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

}  // namespace

namespace guitest {

void Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
}

void SendCommand(wxWindow* window, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(event);
}

bool WaitFor(const std::function<bool()>& cond, int milliseconds) {
  wxStopWatch watch;
  while (!cond()) {
    if (watch.Time() > milliseconds) return false;
    wxYield();
    wxMilliSleep(2);
  }
  return true;
}

bool IsCommandEnabled(wxWindow* window, int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(event);
  // An id the handler skips keeps its state, which for our items is enabled.
  return !event.GetSetEnabled() || event.GetEnabled();
}

}  // namespace guitest

int main(int argc, char** argv) {
  testenv::IsolateHome();
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  StartWatchdog(120);  // one test per process under CTest
  wxApp::SetInstance(new GuiTestApp);
  Display* held = HoldDisplay();
  const bool started = held && wxEntryStart(argc, argv);
  if (held) XCloseDisplay(held);
  if (!started) {
    std::fprintf(stderr, "cannot initialise the GUI (is DISPLAY set?)\n");
    return 2;
  }
  wxTheApp->CallOnInit();
  wxInitAllImageHandlers();
  wxSetAssertHandler(
      [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func << ": " << cond << " " << msg;
      });
  int result = RUN_ALL_TESTS();
  // Top-level windows a test left behind are destroyed with the app.
  for (auto* w : wxTopLevelWindows) w->Destroy();
  guitest::Pump();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
