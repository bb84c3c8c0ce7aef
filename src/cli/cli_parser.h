// SPDX-License-Identifier: GPL-3.0-or-later
// A command's argument parser that also keeps a table of what it was told:
// the options, their values and the positional arguments. The help comes from
// the parser, and the shell's completion from the table, so both always list
// what the command really accepts.
#pragma once

#include <wx/cmdline.h>
#include <wx/string.h>

#include <vector>

namespace cli {

// What an option's value or a positional argument is, for completion.
enum class ValueKind {
  Text,       // free text or a number: nothing to offer
  AnyFile,    // any file name
  ReadFile,   // a file the command reads: one of the formats it opens
  WriteFile,  // a file the command writes: one of the formats it saves
  Folder,     // a folder
  Words,      // one of a fixed list of words
};

struct ArgumentEntry {
  wxString shortName;     // options only, may be empty
  wxString longName;      // options only; both names empty for a positional argument
  size_t valueCount = 0;  // values after the option: 0 for a switch
  bool repeats = false;   // a positional argument that takes all the remaining words
  bool required = false;  // an option that must be given
  ValueKind kind = ValueKind::Text;
  std::vector<wxString> words;  // for ValueKind::Words

  bool IsOption() const { return !shortName.empty() || !longName.empty(); }
};

// Used like wxCmdLineParser; the Add functions hide the base's ones of the
// same name so that every entry is also recorded. String values default to
// AnyFile for options and ReadFile for positional arguments; Completes
// changes the kind of the entry added last.
class CommandParser : public wxCmdLineParser {
 public:
  void AddSwitch(const wxString& name, const wxString& lng = wxString(), const wxString& desc = wxString(),
                 int flags = 0);
  void AddLongSwitch(const wxString& lng, const wxString& desc = wxString(), int flags = 0);
  void AddOption(const wxString& name, const wxString& lng = wxString(), const wxString& desc = wxString(),
                 wxCmdLineParamType type = wxCMD_LINE_VAL_STRING, int flags = 0);
  void AddLongOption(const wxString& lng, const wxString& desc = wxString(),
                     wxCmdLineParamType type = wxCMD_LINE_VAL_STRING, int flags = 0);
  void AddParam(const wxString& desc = wxString(), wxCmdLineParamType type = wxCMD_LINE_VAL_STRING, int flags = 0);

  // An option with several values, which the parser cannot read itself: the
  // command takes it out of the words first (TakeOptionValues). Shown in the
  // help as "--NAME VALUES   description".
  void AddMultiValueOption(const wxString& lng, const wxString& valueNames, size_t valueCount, const wxString& desc);

  CommandParser& Completes(ValueKind kind, std::vector<wxString> words = {});

  const std::vector<ArgumentEntry>& Entries() const { return entries; }

 private:
  void Record(const wxString& name, const wxString& lng, size_t valueCount, wxCmdLineParamType type, int flags);

  std::vector<ArgumentEntry> entries;
};

}  // namespace cli
