// SPDX-License-Identifier: GPL-3.0-or-later
// Loads that need more than a quarter of the machine's memory go ahead only
// when the user agrees: a file of a few bytes can claim gigabytes, and the
// desktop slows to a crawl long before memory runs out.
#pragma once

#include <wx/string.h>

#include <cstdint>

class wxWindow;

// What to do after a load refused for its size: it needs `needed` pixels,
// more than the `allowed` it was given. When it fits the program's whole
// budget the user is asked `question`, whose "%s" takes the memory needed
// ("4.0 GB"): Retry (with the whole budget) on Yes, Stop on No. Any other
// failure gives Report, without asking.
enum class LargeLoad { Report, Retry, Stop };
LargeLoad AskAboutLargeLoad(wxWindow* parent, uint64_t needed, uint64_t allowed, const wxString& question);
