// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings.h"

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "formats/file_io.h"
#include "platform/files.h"

namespace {

// The INI store, written through the program's own safe write: it follows a
// symbolic link (dotfile managers link the file in) instead of replacing it
// with a plain file, and writes only when the content has changed.
class SettingsFile : public wxFileConfig {
 public:
  // A store that is not writable never writes (over a file it could neither read nor move aside).
  SettingsFile(wxInputStream& in, const wxString& path, bool writable = true)
      : wxFileConfig(in, wxConvAuto()), path(path), writable(writable) {
    // The values are file paths, which may contain "$NAME" or "%NAME%" as plain
    // text; the toolkit would replace those with environment variables on reading.
    SetExpandEnvVars(false);
  }
  ~SettingsFile() override { SettingsFile::Flush(); }

  bool Flush(bool = false) override {
    if (!writable) return true;
    std::vector<uint8_t> bytes = Content();
    if (bytes == written) return true;
    if (WriteWholeFile(path, bytes)) return false;
    written = bytes;
    return true;
  }

  // What the store would write now.
  std::vector<uint8_t> Content() {
    wxMemoryOutputStream out;
    Save(out, wxConvUTF8);
    std::vector<uint8_t> bytes(static_cast<size_t>(out.GetSize()));
    if (!bytes.empty()) out.CopyTo(bytes.data(), bytes.size());
    return bytes;
  }
  // Marks the content as what the file holds, so that only a change is written.
  void TakeAsWritten() { written = Content(); }

 private:
  wxString path;
  bool writable;
  std::vector<uint8_t> written;
};

constexpr size_t kMaxSettingsBytes = size_t{1} << 20;

// Whether the bytes are UTF-8 by the letter: no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short. (The toolkit's own decoder
// lets some of these pass and then cannot write them back.)
bool ValidUtf8(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size;) {
    const uint8_t lead = data[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    uint32_t code, lowest;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
      return false;
    }
    if (size - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((data[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (data[i + k] & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}
wxString settingsNotice;

// A name as the toolkit reads it: a backslash takes the next character as it
// is, so "\\a" and "a" are one name.
wxString Unescaped(const wxString& text) {
  wxString plain;
  for (size_t i = 0; i < text.length(); ++i) {
    if (text[i] == '\\' && ++i == text.length()) break;
    plain += text[i];
  }
  return plain;
}

// A group's name split into its steps as the toolkit splits it: "a/", "/a"
// and "b/../a" all name "a". A "." step is passed over but, as there, stays
// in front of what follows, so "a/./b" is "a/.b" and "a/b/./." is "a".
std::vector<wxString> GroupPath(const wxString& path) {
  std::vector<wxString> parts;
  wxString step;
  for (size_t i = 0; i <= path.length(); ++i) {
    if (i < path.length() && path[i] != '/') {
      step += path[i];
    } else if (step == "..") {
      if (!parts.empty()) parts.pop_back();
      step.clear();
    } else if (step != "." && !step.empty()) {
      parts.push_back(step);
      step.clear();
    }
  }
  return parts;
}

// The file's text with every repeated group merged into its first place and
// every repeated key given its last value, as the toolkit reads them, into
// merged; false when nothing is repeated. The toolkit would read such a file (asserting
// on the way), but keep writing into the damaged layout. It tells names
// apart without regard to case, so this does too.
bool MergeRepeatedNames(const wxString& text, wxString& merged) {
  struct Group {
    wxString name;    // as the toolkit takes it
    wxString header;  // the line that opens it
    std::vector<std::pair<wxString, wxString>> entries;  // key, whole line
  };
  std::vector<Group> groups(1);  // the first holds the entries before any group
  size_t current = 0;
  bool repeated = false;
  wxStringTokenizer lines(text, "\r\n", wxTOKEN_STRTOK);
  while (lines.HasMoreTokens()) {
    const wxString raw = lines.GetNextToken();
    wxString line = raw;
    line.Trim(false).Trim();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // The name ends at the first "]" that no backslash escapes, as the toolkit reads it;
      // without one the toolkit skips the line.
      size_t end = 1;
      while (end < line.length() && line[end] != ']') end += line[end] == '\\' ? 2 : 1;
      if (end >= line.length()) continue;
      wxString name;
      for (const wxString& part : GroupPath(Unescaped(line.Mid(1, end - 1))))
        name += (name.empty() ? "" : "/") + part;
      current = groups.size();
      // "[/]" is the root's, whose entries come before any group.
      for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name.CmpNoCase(name) == 0) current = i;
      if (current == groups.size()) {
        // Written back as first spelt, escapes and all.
        groups.push_back({name, "[" + line.Mid(1, end - 1) + "]", {}});
      } else {
        repeated = true;
      }
      continue;
    }
    // The name ends at the first "=" that no backslash escapes.
    size_t equals = 0;
    while (equals < line.length() && line[equals] != '=') equals += line[equals] == '\\' ? 2 : 1;
    wxString key = Unescaped(line.Left(equals));
    key.Trim();
    if (key.empty()) {
      // A value without a name, which nothing can read back.
      repeated = true;
      continue;
    }
    auto& entries = groups[current].entries;
    auto same =
        std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first.CmpNoCase(key) == 0; });
    if (same == entries.end()) {
      entries.emplace_back(key, raw);
    } else {
      same->second = raw;
      repeated = true;
    }
  }
  merged.clear();
  if (!repeated) return false;
  for (const Group& group : groups) {
    if (!group.name.empty()) merged += group.header + "\n";
    for (const auto& entry : group.entries) merged += entry.second + "\n";
  }
  return true;
}

}  // namespace

wxString SettingsFilePath() {
#if defined(__UNIX__) && !defined(__WXMAC__)
  // wx 3.2 gives ~/.Tessaloom as the user data folder whatever the file
  // layout, so follow the XDG rules here: $XDG_DATA_HOME if absolute, else
  // ~/.local/share.
  wxString dataHome;
  if (!wxGetEnv("XDG_DATA_HOME", &dataHome) || !wxIsAbsolutePath(dataHome)) {
    dataHome = wxFileName::GetHomeDir() + "/.local/share";
  }
  return wxFileName(dataHome + "/" + wxTheApp->GetAppName(), "preferences.ini").GetFullPath();
#else
  return wxFileName(wxStandardPaths::Get().GetUserDataDir(), "preferences.ini").GetFullPath();
#endif
}

bool SettingsText(const uint8_t* data, size_t size, wxString& text) {
  text.clear();
  if (size > kMaxSettingsBytes || std::memchr(data, 0, size)) return false;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    data += 3;
    size -= 3;
  }
  if (size == 0) return true;
  if (!ValidUtf8(data, size)) return false;
  text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
  return true;
}

wxFileConfig* ParseSettings(const wxString& text, const wxString& path) {
  wxLogNull quiet;  // the toolkit's complaints about a damaged layout
  wxString merged;
  const bool repeated = MergeRepeatedNames(text, merged);
  const wxScopedCharBuffer utf8 = (repeated ? merged : text).utf8_str();
  wxMemoryInputStream in(utf8.data(), utf8.length());
  auto* store = new SettingsFile(in, path);
  if (!repeated) {
    // Whatever the file holds counts as written: nothing changes it until a setting does.
    store->TakeAsWritten();
  } else {
    // Read once, as merged, and written back clean at once.
    store->Flush();
  }
  return store;
}

wxString TakeSettingsNotice() {
  wxString notice;
  notice.swap(settingsNotice);
  return notice;
}

wxFileConfig* OpenSettingsFile(const wxString& path) {
  wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
  ByteBuffer bytes;
  uint64_t fileSize = 0;
  // Missing or no regular file: an empty store, and the file is left alone.
  const Failure failure = ReadFileStart(path, kMaxSettingsBytes + 1, bytes, fileSize);
  wxString text;
  if (!failure && !SettingsText(bytes.data(), bytes.size(), text)) {
    // What cannot be read as text is never written over: it is moved aside
    // whole, for the user to look at, and the store starts empty.
    const wxString aside = path + ".damaged-" + wxDateTime::Now().Format("%Y%m%d-%H%M%S");
    wxString name = aside;
    platform::MoveResult moved = platform::MoveResult::kExists;
    for (int n = 2; n < 100 && (moved = platform::MoveNewFile(path, name)) == platform::MoveResult::kExists; ++n)
      name = wxString::Format("%s-%d", aside, n);
    settingsNotice =
        moved == platform::MoveResult::kMoved
            ? "The settings file " + path + " could not be read as text. It was moved to " + name +
                  ", and Tessaloom starts with its default settings."
            : "The settings file " + path + " could not be read as text, and Tessaloom starts with its default "
                                            "settings. It could not be moved aside; changed settings will not be saved.";
    if (moved != platform::MoveResult::kMoved) {
      wxMemoryInputStream none(nullptr, 0);
      return new SettingsFile(none, path, false);
    }
  }
  return ParseSettings(text, path);
}
