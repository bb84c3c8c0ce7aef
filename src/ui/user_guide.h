// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the built-in user guide shown by the Help > User Guide dialog.
#pragma once

// Plain ASCII with "\n" line ends: ten sections, each a capitalised heading
// underlined with hyphens, separated by two blank lines. The table of file
// formats comes from the format registry. Valid until the next call.
const char* UserGuideText();
