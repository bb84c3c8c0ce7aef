// SPDX-License-Identifier: GPL-3.0-or-later
// The processor check's pieces shared by its units, all built for baseline
// x86-64. Plain C strings only (see cpu_check.cpp).
#pragma once

inline constexpr char kDownloadPage[] = "https://tessaloom.orvalde.org/download/compat";

// Shows the refusal text as a question with the download page to open, when
// a display is there. The editor links the message box (cpu_check_dialog.cpp),
// the command-line programs a version that does nothing
// (cpu_check_console.cpp). A plain definition in each program rather than a
// weak reference: a weak one stays null on Windows.
extern "C" void ShowProcessorRefusal(const char* text, const char* url);
