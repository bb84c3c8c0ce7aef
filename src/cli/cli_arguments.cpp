// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_arguments.h"

#include <wx/filename.h>
#include <wx/msgout.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include "document/document_names.h"
#include "document/text_input.h"
#include "formats/container.h"
#include "formats/registry.h"
#include "platform/system.h"

namespace cli {

namespace {

// Collects what wxCmdLineParser would print, so that the tool can say it in
// its own words on one line.
class CapturedOutput : public wxMessageOutput {
 public:
  // Installs itself as the toolkit's message target and keeps the former one, which the destructor
  // puts back. Objects of this class must therefore end in the reverse order of their creation.
  CapturedOutput() : previous(wxMessageOutput::Set(this)) {}
  ~CapturedOutput() override { wxMessageOutput::Set(previous); }
  void Output(const wxString& str) override { text += str; }
  wxString FirstLine() const {
    // STRTOK mode skips empty lines, so a leading newline does not hide the message.
    wxStringTokenizer lines(text, "\n", wxTOKEN_STRTOK);
    return lines.HasMoreTokens() ? lines.GetNextToken().Trim().Trim(false) : wxString();
  }

 private:
  wxMessageOutput* previous;
  wxString text;
};

wxString FormatExtension(SpriteFormat format) {
  const FileFormat* entry = FindFormat(format);
  return entry ? wxString(entry->PrimaryExtension()) : wxString();
}

// Accepts digits alone, with no sign or space. Eighteen digits stay below 10^18, which a 64-bit
// size_t holds, so the loop needs no overflow test. After a failure value may hold a partial
// number: "12a" leaves 12.
bool ParseIndex(const wxString& text, size_t& value) {
  if (text.empty() || text.length() > 18) return false;
  value = 0;
  for (wxUniChar c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c.GetValue() - '0');
  }
  return true;
}

wxString RangeHint(size_t frameCount) {
  // Zero is answered first because frameCount - 1 would wrap round below.
  if (frameCount == 0) return "the file has no frames";
  if (frameCount == 1) return "the file has 1 frame, frame 0";
  return wxString::Format("the file has %zu frames, 0 to %zu", frameCount, frameCount - 1);
}

}  // namespace

ParseOutcome ParseArguments(wxCmdLineParser& parser, const wxString& usageName, const std::vector<wxString>& args,
                            wxString& error) {
  parser.AddSwitch("h", "help", "show this help", wxCMD_LINE_OPTION_HELP);
  std::vector<wxString> storage;
  storage.reserve(args.size() + 1);
  // The parser takes the first slot as the program's name and does not parse it as an argument.
  storage.push_back(usageName);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<wxChar*> argv;
  // These pointers lead into storage, so they are taken only once it has stopped growing. The
  // closing null is not part of the count given to the parser.
  for (wxString& arg : storage) argv.push_back(const_cast<wxChar*>(static_cast<const wxChar*>(arg.wc_str())));
  argv.push_back(nullptr);
  parser.SetCmdLine(static_cast<int>(storage.size()), argv.data());
  // Options start with '-' alone, so a path such as /home/x.c16 is a path on
  // every system (Windows' parsers take '/' for an option too).
  parser.SetSwitchChars("-");

  CapturedOutput captured;
  // Passing false keeps the usage text out of the captured output, leaving the complaint as its
  // first line. Parse gives -1 for a help request, 0 for success and a positive number for a
  // syntax error.
  int result = parser.Parse(false);
  if (result == -1) return ParseOutcome::Help;
  if (result == 0) return ParseOutcome::Ok;
  error = captured.FirstLine();
  if (error.empty()) error = "invalid arguments";
  return ParseOutcome::Error;
}

// Works on the raw arguments, one pass for each declared option, and stops at the first complaint.
// A help request before "--" passes at once, so help can be had without the required options.
// Names that no entry declares are not reported here.
bool CheckOptionUse(const std::vector<ArgumentEntry>& entries, const std::vector<wxString>& args, wxString& error) {
  for (const wxString& arg : args) {
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return true;
  }
  for (const ArgumentEntry& entry : entries) {
    if (!entry.IsOption()) continue;
    const wxString name = entry.longName.empty() ? "-" + entry.shortName : "--" + entry.longName;
    size_t given = 0;
    for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
      const wxString& arg = args[i];
      const bool exact = (!entry.longName.empty() && arg == "--" + entry.longName) ||
                         (!entry.shortName.empty() && arg == "-" + entry.shortName);
      // The value may be attached, as in --name=value or, for a short option that takes one,
      // -nvalue. A short switch without values matches only exactly.
      const bool joined = (!entry.longName.empty() && arg.StartsWith("--" + entry.longName + "=")) ||
                          (!entry.shortName.empty() && entry.valueCount > 0 && !arg.StartsWith("--") &&
                           arg.StartsWith("-" + entry.shortName));
      if (!exact && !joined) continue;
      ++given;
      // The values may look like anything but another long option: "--hue
      // --saturation 5" is --hue without its value.
      if (exact && entry.valueCount > 0 && (i + 1 >= args.size() || args[i + 1].StartsWith("--"))) {
        error = name + " needs a value";
        return false;
      }
      // Steps over the values so that none is counted as an option. With two values and the option
      // at 3, i becomes 5 and the loop goes on at 6.
      if (exact) i += entry.valueCount;
    }
    if (given > 1) {
      error = name + " is given more than once";
      return false;
    }
    if (given == 0 && entry.required) {
      error = name + " is required";
      return false;
    }
  }
  return true;
}

// Removes the option and its values from args and leaves the rest in order. An absent option is a
// success with found false and values untouched. When a repeat is refused, the first occurrence
// has already been removed from args.
bool TakeOptionValues(std::vector<wxString>& args, const wxString& name, size_t count, std::vector<wxString>& values,
                      bool& found, wxString& error) {
  found = false;
  for (size_t i = 0; i < args.size() && args[i] != "--";) {
    wxString joined;
    if (args[i].StartsWith(name + "=", &joined)) {
      if (count != 1) {
        error = wxString::Format("%s takes %zu values separated by spaces", name, count);
        return false;
      }
      // One value may be joined on with "=", as every other option's may.
      if (found) {
        error = wxString::Format("%s is given more than once", name);
        return false;
      }
      values.assign(1, joined);
      args.erase(args.begin() + i);
      found = true;
      // After the erase the next argument has moved to i, so i must not advance.
      continue;
    }
    if (args[i] != name) {
      ++i;
      continue;
    }
    if (found) {
      error = wxString::Format("%s is given more than once", name);
      return false;
    }
    // i is below the size, so the subtraction cannot wrap. With 5 arguments and the option at 3,
    // one is left, too few for a count of 2.
    if (args.size() - i - 1 < count) {
      error = count == 1 ? wxString::Format("%s needs a value", name)
                         : wxString::Format("%s needs %zu values", name, count);
      return false;
    }
    // Values are taken as they stand, even those that begin with dashes.
    values.assign(args.begin() + i + 1, args.begin() + i + 1 + count);
    args.erase(args.begin() + i, args.begin() + i + 1 + count);
    found = true;
  }
  return true;
}

bool ParseInteger(const wxString& text, long lowest, long highest, long& value) {
  long long parsed = 0;
  if (!ParseWholeNumber(text, lowest, highest, parsed)) return false;
  // Reached only after the number is accepted, so a refused text leaves value as it was.
  value = static_cast<long>(parsed);
  return true;
}

// Checks the whole list before expanding it, so a failure leaves frames empty. The result is
// ascending and free of duplicates whatever the order given: "5,1-3,2" in a file of 6 frames gives
// 1, 2, 3, 5.
bool ParseFrameList(const wxString& text, size_t frameCount, std::vector<size_t>& frames, wxString& error) {
  frames.clear();
  if (text.empty()) {
    error = "the frame list is empty";
    return false;
  }
  std::vector<std::pair<size_t, size_t>> ranges;
  // Empty pieces are returned too, so "1,,3" and "1," are refused by ParseIndex instead of being
  // passed over.
  wxStringTokenizer pieces(text, ",", wxTOKEN_RET_EMPTY_ALL);
  while (pieces.HasMoreTokens()) {
    wxString piece = pieces.GetNextToken().Trim().Trim(false);
    wxString first = piece.BeforeFirst('-');
    // A single number is a range of one. "3-5" splits into 3 and 5; "-3" has an empty start and
    // "1-2-3" an end of "2-3", and ParseIndex refuses both.
    wxString last = piece.Contains("-") ? piece.AfterFirst('-') : first;
    size_t from = 0, to = 0;
    if (!ParseIndex(first.Trim().Trim(false), from) || !ParseIndex(last.Trim().Trim(false), to)) {
      error = wxString::Format("'%s' in the frame list is not a frame number or a range like 3-5", piece);
      return false;
    }
    if (to < from) {
      error = wxString::Format("the frame range %s runs backwards", piece);
      return false;
    }
    // Testing the end is enough, since the start is no greater. With no frames, every number is
    // refused.
    if (to >= frameCount) {
      error = wxString::Format("frame %zu is out of range; %s", to, RangeHint(frameCount));
      return false;
    }
    ranges.emplace_back(from, to);
  }
  // Every index is now below frameCount, so the expansion is bounded by it.
  std::vector<bool> chosen(frameCount, false);
  // fill stops before its end iterator, hence the + 1 that includes the last frame of the range.
  for (const auto& [from, to] : ranges) std::fill(chosen.begin() + from, chosen.begin() + to + 1, true);
  for (size_t i = 0; i < frameCount; ++i)
    if (chosen[i]) frames.push_back(i);
  return true;
}

// None answers both an unknown name and a known format that cannot be written.
SpriteFormat ParseFormatName(const wxString& name) {
  const FileFormat* entry = FindFormatById(name);
  return entry && entry->Writable() ? entry->format : SpriteFormat::None;
}

wxString FormatChoices(bool asExtensions) {
  std::vector<wxString> names;
  for (const FileFormat* f : WritableFormatsByValue())
    names.push_back(asExtensions ? "." + wxString(f->PrimaryExtension()) : wxString(f->id));
  return JoinWords(names, "or");
}

std::vector<wxString> WritableFormatNames() {
  std::vector<wxString> names;
  for (const FileFormat* f : WritableFormatsByValue()) names.push_back(f->id);
  return names;
}

bool ParsePixelFormatName(const wxString& name, PixelFormat16& value) {
  wxString text = name.Lower();
  // StartsWith stores the remainder only when the prefix matches, so "RGB565" and "565" both
  // arrive as "565".
  text.StartsWith("rgb", &text);
  if (text == "565") {
    value = PixelFormat16::RGB565;
  } else if (text == "555") {
    value = PixelFormat16::RGB555;
  } else {
    return false;
  }
  return true;
}

namespace {

// The name and format -o and --format give, whatever is at that name.
bool ResolveOutputName(const wxString& output, const wxString& formatOption, OutputTarget& target, wxString& error) {
  SpriteFormat named = FormatFromExtension(output);
  target.path = output;
  target.extensionAdded = false;
  // An entry of an agent is saved in its own format; a missing one is
  // reported when saving, naming the container and the entry.
  ContainerPath where;
  if (SplitContainerPath(output, where)) {
    const ContainerListing listing = LoadContainerListing(where.container);
    // The entry found belongs to listing, so its format is copied out while listing is still
    // alive.
    const ContainerEntry* entry = FindEntry(listing, where.entry);
    target.format = entry ? entry->format : named != SpriteFormat::None ? named : SpriteFormat::S16;
    return true;
  }
  if (formatOption.empty()) {
    if (named == SpriteFormat::None) {
      error = wxString::Format("cannot tell the output format from '%s'; end the name in %s, or give --format", output,
                               FormatChoices(true));
      return false;
    }
    target.format = named;
    return true;
  }
  SpriteFormat chosen = ParseFormatName(formatOption);
  if (chosen == SpriteFormat::None) {
    error = wxString::Format("unknown format '%s'; use %s", formatOption, FormatChoices(false));
    return false;
  }
  // A recognised ending and --format must agree; neither silently wins over the other.
  if (named != SpriteFormat::None && named != chosen) {
    error = wxString::Format("'%s' names the %s format but --format asks for %s", output, FormatDisplayName(named),
                             FormatDisplayName(chosen));
    return false;
  }
  target.format = chosen;
  if (named == SpriteFormat::None) {
    // An unrecognised ending is kept and the format's own added after it, so "out.v2" keeps its
    // ".v2". extensionAdded tells the caller that the path differs from what was typed.
    target.path = output + "." + FormatExtension(chosen);
    target.extensionAdded = true;
  }
  return true;
}

}  // namespace

bool ResolveOutputTarget(const wxString& output, const wxString& formatOption, OutputTarget& target, wxString& error) {
  if (!ResolveOutputName(output, formatOption, target, error)) return false;
  // Tested after the name is settled, because an added extension can turn a folder's name into a
  // free file name.
  if (wxFileName::DirExists(target.path)) {
    error = wxString::Format("'%s' is a folder; -o names the file to write", target.path);
    return false;
  }
  return true;
}

bool SameFile(const wxString& a, const wxString& b) {
  const platform::FileIdentity identity = platform::CompareFiles(a, b);
  if (identity != platform::FileIdentity::Unknown) return identity == platform::FileIdentity::Same;
  // Without an answer from the file system, only the spelling is compared, once dots, relative
  // paths and tildes are resolved: "a/../b" equals "b". Links are not followed here.
  wxFileName left(a), right(b);
  left.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
  right.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
  return left.GetFullPath() == right.GetFullPath();
}

}  // namespace cli
