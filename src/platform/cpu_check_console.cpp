// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line programs' processor refusal: the check has already said
// it on stderr, and no one may be there to answer a window.
#include "platform/cpu_check.h"

extern "C" void ShowProcessorRefusal(const char*, const char*) {}
