// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's processor refusal as a message box; the check itself is in
// cpu_check.cpp. Built for baseline x86-64 like the check.
#include "platform/cpu_check.h"
#include "platform/platform.h"

extern "C" void ShowProcessorRefusal(const char* text, const char* url) {
  if (platform::AskErrorQuestion("Tessaloom", text) == platform::MessageAnswer::Yes) platform::OpenUrl(url);
}
