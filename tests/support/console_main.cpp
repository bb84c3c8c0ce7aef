// SPDX-License-Identifier: GPL-3.0-or-later
// Main for tests of the core library: wx base and the image handlers, no GUI.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>

#include "test_env.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  if (const int code = testenv::RunChildBody(argc, argv); code >= 0) return code;
#endif
  testenv::IsolateHome();
  testing::InitGoogleTest(&argc, argv);
  wxInitializer init;
  if (!init.IsOk()) return 2;
  wxInitAllImageHandlers();
  wxSetAssertHandler(
      [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func << ": " << cond << " " << msg;
      });
  return RUN_ALL_TESTS();
}
