// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_parser.h"

#include <utility>

namespace cli {

// Keeps a second description of each argument beside the one inside wxCmdLineParser, in the order
// of the Add calls. The completion relies on that order to match positional words with parameters.
void CommandParser::Record(const wxString& name, const wxString& lng, size_t valueCount, wxCmdLineParamType type,
                           int flags) {
  ArgumentEntry entry;
  entry.shortName = name;
  entry.longName = lng;
  entry.valueCount = valueCount;
  entry.repeats = (flags & wxCMD_LINE_PARAM_MULTIPLE) != 0;
  entry.required = (flags & wxCMD_LINE_OPTION_MANDATORY) != 0;
  // A string option starts as any file and a string parameter as a file to read; Completes can
  // change either afterwards. Parameters are recorded with a value count of 0, so the second half
  // of the test lets them in. Switches and numbers keep the entry's initial kind.
  if (type == wxCMD_LINE_VAL_STRING && (valueCount > 0 || !entry.IsOption()))
    entry.kind = entry.IsOption() ? ValueKind::AnyFile : ValueKind::ReadFile;
  entries.push_back(std::move(entry));
}

// Like the other Add methods, registers with wxWidgets first and then records the same names and
// flags, so parsing and completion agree. An argument added through the base class directly would
// work but never be offered.
void CommandParser::AddSwitch(const wxString& name, const wxString& lng, const wxString& desc, int flags) {
  wxCmdLineParser::AddSwitch(name, lng, desc, flags);
  Record(name, lng, 0, wxCMD_LINE_VAL_NONE, flags);
}

void CommandParser::AddLongSwitch(const wxString& lng, const wxString& desc, int flags) {
  wxCmdLineParser::AddLongSwitch(lng, desc, flags);
  Record(wxString(), lng, 0, wxCMD_LINE_VAL_NONE, flags);
}

void CommandParser::AddOption(const wxString& name, const wxString& lng, const wxString& desc, wxCmdLineParamType type,
                              int flags) {
  wxCmdLineParser::AddOption(name, lng, desc, type, flags);
  Record(name, lng, 1, type, flags);
}

void CommandParser::AddLongOption(const wxString& lng, const wxString& desc, wxCmdLineParamType type, int flags) {
  wxCmdLineParser::AddLongOption(lng, desc, type, flags);
  Record(wxString(), lng, 1, type, flags);
}

// Both names are left empty because a parameter is known by its position; desc goes only to the
// help.
void CommandParser::AddParam(const wxString& desc, wxCmdLineParamType type, int flags) {
  wxCmdLineParser::AddParam(desc, type, flags);
  Record(wxString(), wxString(), 0, type, flags);
}

// Adds only a help line and a record, with no option registered in wxCmdLineParser. The command
// must therefore take this option and its values out of the arguments itself, while completion
// uses valueCount to know how many words belong to it.
void CommandParser::AddMultiValueOption(const wxString& lng, const wxString& valueNames, size_t valueCount,
                                        const wxString& desc) {
  AddUsageText(wxString::Format("  --%s %s\t%s", lng, valueNames, desc));
  Record(wxString(), lng, valueCount, wxCMD_LINE_VAL_NUMBER, 0);
}

// Changes the entry recorded last, so it must directly follow the Add call it describes. Kind and
// words are both replaced; before any argument has been added it does nothing.
CommandParser& CommandParser::Completes(ValueKind kind, std::vector<wxString> words) {
  if (!entries.empty()) {
    entries.back().kind = kind;
    entries.back().words = std::move(words);
  }
  return *this;
}

}  // namespace cli
