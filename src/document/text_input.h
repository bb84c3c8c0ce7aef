// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as users type them, read the same way by the editor's dialogs, the
// command-line tool and the thumbnailer.
#pragma once

#include <wx/string.h>

// A whole base-10 number and nothing else ("12", "-5"; not "+5", " 5" or
// "5x"); false otherwise or when it does not fit.
bool ParseWholeNumber(const wxString& text, long long& value);

// The same, and between lowest and highest.
bool ParseWholeNumber(const wxString& text, long long lowest, long long highest, long long& value);
