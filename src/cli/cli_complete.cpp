// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_complete.h"

#include <algorithm>

#include "formats/registry.h"

namespace cli {

namespace {

// Keeps the candidates in the order given. The match is case-sensitive, and an empty current
// matches every candidate, so completing a blank word lists them all.
Completion Words(const std::vector<wxString>& candidates, const wxString& current) {
  Completion completion;
  completion.kind = Completion::Kind::Words;
  for (const wxString& word : candidates)
    if (word.StartsWith(current)) completion.items.push_back(word);
  return completion;
}

Completion Files(std::vector<wxString> extensions) {
  Completion completion;
  completion.kind = Completion::Kind::Files;
  completion.items = std::move(extensions);
  return completion;
}

Completion Only(Completion::Kind kind) {
  Completion completion;
  completion.kind = kind;
  return completion;
}

// Turns the value kind recorded for an option or parameter into an answer. Free text has nothing
// to offer, so it leaves the switch and ends as None; current matters only for a fixed word list,
// as file names are left to the shell.
Completion ValuesOf(const ArgumentEntry& entry, const wxString& current) {
  switch (entry.kind) {
    case ValueKind::Text: break;
    case ValueKind::AnyFile: return Files({});
    case ValueKind::ReadFile: return Files(ReadableExtensions());
    case ValueKind::WriteFile: return Files(WritableExtensions());
    case ValueKind::Folder: return Only(Completion::Kind::Folders);
    case ValueKind::Words: return Words(entry.words, current);
  }
  return Only(Completion::Kind::None);
}

// The option a word names ("--output", "-o"), or null.
const ArgumentEntry* FindOption(const std::vector<ArgumentEntry>& entries, const wxString& word) {
  for (const ArgumentEntry& entry : entries) {
    if (!entry.IsOption()) continue;
    // The empty checks matter: an entry with only a short name would otherwise match a bare "--",
    // which is what remains of a word such as "--=x" once it is cut at the equals sign.
    if ((!entry.longName.empty() && word == "--" + entry.longName) ||
        (!entry.shortName.empty() && word == "-" + entry.shortName))
      return &entry;
  }
  return nullptr;
}

// A linear search that keeps the order of first appearance; several formats may list the same
// extension.
void AddUnique(std::vector<wxString>& list, const wxString& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

wxString CompletionText(const Completion& completion) {
  // Indexed by the numeric value of Completion::Kind, so the order here must follow the enum's:
  // Words, Files, Folders, None.
  static const char* const kKinds[] = {"words", "files", "folders", "none"};
  wxString text = kKinds[static_cast<int>(completion.kind)];
  text += "\n";
  for (const wxString& item : completion.items) text += item + "\n";
  return text;
}

std::vector<wxString> ReadableExtensions() {
  std::vector<wxString> extensions;
  for (const FileFormat& f : FormatTable())
    for (const std::string& extension : f.extensions) AddUnique(extensions, extension);
  return extensions;
}

std::vector<wxString> WritableExtensions() {
  std::vector<wxString> extensions;
  for (const FileFormat* f : WritableFormatsByValue())
    for (const std::string& extension : f->extensions) AddUnique(extensions, extension);
  return extensions;
}

Completion CompleteCommandName(const std::vector<wxString>& commands, const wxString& current) {
  if (current.StartsWith("-")) return Words({"--help", "--version"}, current);
  return Words(commands, current);
}

// Walks the finished words first to learn how many positional arguments and which options are
// already there, then decides what the last word can be: an option's value, an option's name or a
// positional argument.
Completion CompleteArguments(const std::vector<ArgumentEntry>& entries, const std::vector<wxString>& words) {
  const wxString current = words.empty() ? wxString() : words.back();
  const size_t last = words.empty() ? 0 : words.size() - 1;
  size_t positional = 0;
  bool optionsEnded = false;
  std::vector<const ArgumentEntry*> given;
  for (size_t i = 0; i < last; ++i) {
    const wxString& word = words[i];
    // A lone "-" is too short to be an option and counts as positional, as does everything after
    // "--".
    if (optionsEnded || word.length() < 2 || !word.StartsWith("-")) {
      ++positional;
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    const ArgumentEntry* option = FindOption(entries, word.BeforeFirst('='));
    if (!option) continue;  // an unknown option: the command will say so
    given.push_back(option);
    // "--name=value" carries its value in the same word and a switch has none, so neither takes
    // the words that follow.
    if (word.Contains("=") || option->valueCount == 0) continue;
    // The word being completed may be one of this option's values.
    if (last - i <= option->valueCount) return ValuesOf(*option, current);
    // Steps over the option's values so they are not counted as positional. With two values and
    // the words "--x 1 2" plus the word being completed, last is 3, so 3 - 0 exceeds 2 and i jumps
    // past both; with one value typed, last is 2 and the second value is completed instead.
    i += option->valueCount;
  }

  // The value is joined to the option in the word itself. Only the part after the equals sign is
  // matched, and only for options that take exactly one value.
  if (!optionsEnded && current.StartsWith("--") && current.Contains("=")) {
    const ArgumentEntry* option = FindOption(entries, current.BeforeFirst('='));
    if (option && option->valueCount == 1) return ValuesOf(*option, current.AfterFirst('='));
    return Only(Completion::Kind::None);
  }
  if (!optionsEnded && current.StartsWith("-")) {
    std::vector<wxString> options;
    for (const ArgumentEntry& entry : entries) {
      // Options already on the line are not offered again. The comparison is by address, which
      // works because given points into this same entries list.
      if (!entry.IsOption() || std::find(given.begin(), given.end(), &entry) != given.end()) continue;
      options.push_back(entry.longName.empty() ? "-" + entry.shortName : "--" + entry.longName);
    }
    options.push_back("--help");  // every command's parser adds it
    return Words(options, current);
  }

  std::vector<const ArgumentEntry*> params;
  for (const ArgumentEntry& entry : entries)
    if (!entry.IsOption()) params.push_back(&entry);
  // positional counts the parameters already filled, so it is also the index of the one being
  // typed. Past the end, a last parameter that repeats goes on taking words.
  if (positional < params.size()) return ValuesOf(*params[positional], current);
  if (!params.empty() && params.back()->repeats) return ValuesOf(*params.back(), current);
  return Only(Completion::Kind::None);
}

}  // namespace cli
