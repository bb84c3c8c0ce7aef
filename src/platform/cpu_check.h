// SPDX-License-Identifier: GPL-3.0-or-later
// The processor check's pieces shared by its units, all built for baseline
// x86-64. Plain C strings only (see cpu_check.cpp).
#pragma once

inline constexpr char kDownloadPage[] = "https://tessaloom.orvalde.org/download/compat";

// Shows the refusal text as a question with the download page to open, when
// a display is there. Defined only in the editor (cpu_check_dialog.cpp);
// elsewhere the weak reference is null.
extern "C" __attribute__((weak)) void ShowProcessorRefusal(const char* text, const char* url);
