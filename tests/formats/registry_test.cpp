// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/registry.h"
#include "formats/spr.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "failure_checks.h"
#include "format_cases.h"
#include "formats/bmp_sheet.h"

namespace {

using cases::Str;

// A data file as the build wrote it from its template.
std::string ReadBuilt(const std::string& relative) {
  std::ifstream in(std::string(TESSALOOM_BINARY_DIR) + "/" + relative);
  // ASSERT macros cannot be used in a function that returns a value, so a missing file is recorded
  // as a failure and the caller goes on with an empty string.
  EXPECT_TRUE(in.good()) << relative << " was not built";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One file of every writable game format, made by its own writer.
std::map<std::string, std::vector<uint8_t>> WrittenSamples() {
  std::map<std::string, std::vector<uint8_t>> samples;
  const FrameList frames = cases::Frames(cases::SampleFrames());
  // SPR needs a nearest-colour choice for colours outside its palette; the
  // programs install the real one at start.
  auto colours = std::make_shared<SprColours>();
  // Gives index 1 whatever the colour, which is enough because the tests here look at how the file
  // is recognised, not at its pixels.
  colours->nearest = [](uint8_t, uint8_t, uint8_t) { return uint8_t{1}; };
  UseSprColours(colours);
  for (const FileFormat& f : FormatTable()) {
    if (f.family != FormatFamily::Game || !f.Writable()) continue;
    // Formats with the tiles capability are given one 300 x 200 picture instead of the list of
    // sample frames.
    const FrameList input = f.caps.tiles ? FrameList{fixtures::PatternImage(300, 200)} : frames;
    SpriteSaveOptions options;
    std::vector<uint8_t> bytes, hed;
    // A writable format with no write callback goes through the BMP sheet encoder. That also fills
    // `hed`, which is dropped, since the samples keep just the main file's bytes.
    const Failure built = f.write ? f.write(input, options, bytes, {}) : EncodeBmpSheet(input, options, bytes, hed, {});
    EXPECT_TRUE(Succeeded(built)) << f.id;
    samples[f.id] = bytes;
  }
  return samples;
}

std::vector<uint8_t> EncodedPicture(wxBitmapType type) {
  // The library writes GIF only from a palette; this is a 1 x 1 one.
  if (type == wxBITMAP_TYPE_GIF)
    return {'G', 'I', 'F', '8', '9', 'a',  1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,    0, 0x21, 0xF9, 4,
            1,   0,   0,   0,   0,   0x2C, 0, 0, 0, 0, 1,    0, 1, 0,    0,    2,    2, 0x44, 1, 0,    0x3B};
  wxImage image = fixtures::PatternImage(5, 3);
  // JPEG cannot hold an alpha channel, and the BMP sample is made without one too; PNG and TIFF
  // keep the pattern's alpha.
  if (type == wxBITMAP_TYPE_JPEG || type == wxBITMAP_TYPE_BMP) image.ClearAlpha();
  wxMemoryOutputStream stream;
  // wxImage picks the writer from its registered handlers, so those for PNG, JPEG and TIFF must be
  // added before this runs.
  EXPECT_TRUE(image.SaveFile(stream, type)) << type;
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
  if (!bytes.empty()) stream.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

TEST(FormatRegistry, EntriesAreCompleteAndDistinct) {
  std::set<std::string> ids, extensions;
  std::set<int32_t> values;
  // Indexed by whether the family is Game: 1 for game formats, 0 for the rest. An order number may
  // thus appear once in each group but not twice within one.
  std::set<int> offers[2];
  bool picturesStarted = false;
  for (const FileFormat& f : FormatTable()) {
    SCOPED_TRACE(f.id);
    EXPECT_TRUE(ids.insert(f.id).second) << "id used twice";
    EXPECT_FALSE(f.displayName.empty());
    ASSERT_FALSE(f.extensions.empty());
    for (const std::string& ext : f.extensions) EXPECT_EQ(ext, wxString(ext).Lower().ToStdString());
    EXPECT_TRUE(f.read || f.loadFile) << "every format can be opened";
    // A negative order means the format is not offered, so several formats may share it.
    if (f.offerOrder >= 0) {
      EXPECT_TRUE(offers[f.family == FormatFamily::Game].insert(f.offerOrder).second);
    }
    // From the first format of another family onwards the flag stays set, so a later game format
    // fails the check below. The `continue` keeps these entries out of the checks meant for game
    // formats, such as unique extensions.
    if (f.family != FormatFamily::Game) {
      picturesStarted = true;
      EXPECT_EQ(f.format, SpriteFormat::None);
      continue;
    }
    EXPECT_FALSE(picturesStarted) << "game formats come first";
    EXPECT_NE(f.format, SpriteFormat::None);
    EXPECT_TRUE(values.insert(static_cast<int32_t>(f.format)).second) << "document format used twice";
    // Compares addresses, so the lookup has to return the table's own entry; an equal copy would
    // fail.
    EXPECT_EQ(FindFormat(f.format), &f);
    EXPECT_EQ(FindFormatById(wxString(f.id).Upper()), &f);
    for (const std::string& ext : f.extensions) {
      EXPECT_TRUE(extensions.insert(ext).second) << ext << " claimed by two game formats";
      // The dot in the directory name and the upper-case extension check that the lookup works on
      // the file name and ignores case.
      EXPECT_EQ(FormatForPath("/some.dir/Name." + wxString(ext).Upper()), &f);
      EXPECT_EQ(FormatFromExtension("name." + ext), f.format);
    }
    if (f.offerOrder >= 0) {
      EXPECT_TRUE(f.Writable()) << "Save As offers only what can be written";
    }
  }
  EXPECT_EQ(FindFormat(SpriteFormat::None), nullptr);
  EXPECT_EQ(FormatForPath("noext"), nullptr);
  EXPECT_EQ(FormatForPath("photo.png"), nullptr) << "pictures are never claimed by extension";
}

// Each format knows its own files by their first bytes; where the bytes are
// distinctive, no other distinctive format outranks it.
TEST(FormatRegistry, RecognisesFilesItsWritersMade) {
  for (const auto& [id, bytes] : WrittenSamples()) {
    SCOPED_TRACE(id);
    const FileFormat* f = FindFormatById(id);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->recognise);
    EXPECT_TRUE(f->recognise(bytes.data(), bytes.size()));
    // A priority of 0 marks bytes too common to decide by, so such a format has to accept its own
    // file but need not win the overall lookup.
    if (f->magicPriority > 0) {
      EXPECT_EQ(RecogniseFormat(bytes.data(), bytes.size()), f);
    }
  }
  const struct {
    const char* id;
    wxBitmapType type;
  } pictures[] = {{"png", wxBITMAP_TYPE_PNG},
                  {"jpeg", wxBITMAP_TYPE_JPEG},
                  {"gif", wxBITMAP_TYPE_GIF},
                  {"tiff", wxBITMAP_TYPE_TIFF},
                  {"bmp-picture", wxBITMAP_TYPE_BMP}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.id);
    const std::vector<uint8_t> bytes = EncodedPicture(p.type);
    const FileFormat* f = nullptr;
    for (const FileFormat& entry : FormatTable())
      if (entry.id == p.id) f = &entry;
    ASSERT_TRUE(f && f->recognise);
    EXPECT_TRUE(f->recognise(bytes.data(), bytes.size()));
    for (const FileFormat& other : FormatTable()) {
      // Compared within the picture family alone: a game format that also accepts these bytes is
      // not counted as a clash.
      if (other.family == FormatFamily::Picture && &other != f && other.recognise) {
        EXPECT_FALSE(other.recognise(bytes.data(), bytes.size())) << other.id;
      }
    }
    // The dispatch's picture reader takes it as one frame.
    SpriteLoadResult r = f->read(bytes.data(), bytes.size(), {});
    EXPECT_TRUE(r.ok) << Str(r.Text());
    EXPECT_EQ(r.frames.size(), 1u);
  }
  const uint8_t junk[] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(RecogniseFormat(junk, sizeof junk), nullptr);
  // Null with length zero stands for an empty file, which must give no format.
  EXPECT_EQ(RecogniseFormat(nullptr, 0), nullptr);
}

// The installed MIME package, read as the desktop reads it: types, names,
// globs and the magic rules (little32 with mask, string over an offset range).
struct MagicMatch {
  // For "string", `value` holds the raw bytes after unescaping; for "little32" it and `mask` stay
  // as number text, and an empty mask means all 32 bits count.
  std::string type, value, mask;
  // Both ends of the range are included, so equal values mean a single offset.
  size_t first = 0, last = 0;
  std::vector<MagicMatch> children;

  // Tests this rule alone at one offset; nested rules are left to Matches.
  bool Here(const std::vector<uint8_t>& b, size_t at) const {
    if (type == "little32") {
      if (at + 4 > b.size()) return false;
      uint32_t v = cases::U32At(b, at);
      uint32_t m = mask.empty() ? 0xFFFFFFFFu : static_cast<uint32_t>(std::stoul(mask, nullptr, 0));
      // The mask is applied to both sides. With mask 0xFFFF, file value 0x12345678 matches a rule
      // value of 0x5678. Base 0 lets stoul read the 0x prefix.
      return (v & m) == (static_cast<uint32_t>(std::stoul(value, nullptr, 0)) & m);
    }
    EXPECT_EQ(type, "string") << "a magic type this test cannot read";
    // The length test comes first so that the comparison does not read past the end. The cast
    // matters where char is signed: byte 0x89 would otherwise compare as -119 against 137.
    return at + value.size() <= b.size() &&
           std::equal(value.begin(), value.end(), b.begin() + at,
                      [](char v, uint8_t byte) { return static_cast<uint8_t>(v) == byte; });
  }
  // Siblings are alternatives and nesting means "and also": a rule without children matches by
  // itself, while one with children needs at least one of them to match too. Children use their
  // own offsets from the start of the file, not from `at`.
  bool Matches(const std::vector<uint8_t>& b) const {
    for (size_t at = first; at <= last; ++at) {
      if (!Here(b, at)) continue;
      if (children.empty()) return true;
      for (const MagicMatch& c : children)
        if (c.Matches(b)) return true;
    }
    return false;
  }
};

struct MimeType {
  std::string comment;
  std::set<std::string> globs;
  // Stays 0 for a type without a magic element, which is what the registry's priority is compared
  // with.
  int priority = 0;
  std::vector<MagicMatch> magic;
};

// Gives an empty string when the attribute is absent. The value is taken as written, with XML
// entities left undecoded.
std::string Attribute(const std::string& tag, const std::string& name) {
  std::smatch m;
  if (std::regex_search(tag, m, std::regex("\\b" + name + "=\"([^\"]*)\""))) return m[1];
  return "";
}

// "\x89PNG\r\n" as the MIME package spells bytes.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'x') {
      // For "\x89P" this reads "89" as byte 0x89; adding 2 leaves `i` on the 9, and the loop's own
      // step moves on to P.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      // Any other escaped character stands for itself, so a doubled backslash gives one.
      out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
  }
  return out;
}

// Walks the tags with a regular expression in place of an XML parser, keeping the current type and
// a stack of open match lists. XML comments are removed first, so that tags inside them are not
// taken for real ones.
std::map<std::string, MimeType> ReadMimePackage() {
  const std::string xml = std::regex_replace(ReadBuilt("data/tessaloom-mime.xml"), std::regex("<!--[\\s\\S]*?-->"), "");
  std::map<std::string, MimeType> types;
  // The groups are the closing slash, the name, the attributes and the self-closing slash. The
  // attributes match lazily so that the final slash falls into its own group. An attribute value
  // must not contain ">".
  std::regex tag("<(/?)([a-z-]+)([^>]*?)(/?)>");
  MimeType* current = nullptr;
  // The last pointer is the list that receives the next match. The pointers stay valid because a
  // parent list does not grow while one of its children's lists is open.
  std::vector<std::vector<MagicMatch>*> open;
  for (std::sregex_iterator it(xml.begin(), xml.end(), tag), end; it != end; ++it) {
    const std::string closing = (*it)[1], name = (*it)[2], attributes = (*it)[3];
    const bool empty = (*it)[4] == "/";
    // A std::map does not move its entries, so this pointer survives later insertions.
    if (name == "mime-type" && closing.empty()) current = &types[Attribute(attributes, "type")];
    if (!current) continue;
    if (name == "comment" && closing.empty()) {
      // The text runs from the end of the opening tag to the next "<".
      size_t from = it->position(0) + it->length(0);
      current->comment = xml.substr(from, xml.find('<', from) - from);
    } else if (name == "glob") {
      current->globs.insert(Attribute(attributes, "pattern"));
    } else if (name == "magic" && closing.empty()) {
      current->priority = std::stoi(Attribute(attributes, "priority"));
      // Starts a fresh stack for this magic element, with the type's top-level list at the bottom.
      open = {&current->magic};
    } else if (name == "match" && closing.empty()) {
      MagicMatch m;
      m.type = Attribute(attributes, "type");
      m.value = Unescape(Attribute(attributes, "value"));
      m.mask = Attribute(attributes, "mask");
      const std::string offset = Attribute(attributes, "offset");
      m.first = std::stoul(offset);
      // "0:64" gives first 0 and last 64, as stoul stops at the colon; a plain "8" gives 8 for
      // both.
      m.last = offset.find(':') == std::string::npos ? m.first : std::stoul(offset.substr(offset.find(':') + 1));
      open.back()->push_back(m);
      // A self-closing match has no closing tag to pop it, so its child list must not be pushed.
      if (!empty) open.push_back(&open.back()->back().children);
    } else if (name == "match" && !closing.empty()) {
      open.pop_back();
    } else if (name == "mime-type" && !closing.empty()) {
      current = nullptr;
    }
  }
  return types;
}

// Compares in both directions: each registered type is looked up in the package, then the two sets
// of names are compared, so a type left over in the package fails as well.
TEST(FormatRegistry, MimePackageAgreesWithTheRegistry) {
  const std::map<std::string, MimeType> package = ReadMimePackage();
  std::set<std::string> registered;
  for (const FileFormat& f : FormatTable()) {
    if (f.mimeType.empty()) continue;
    SCOPED_TRACE(f.mimeType);
    registered.insert(f.mimeType);
    auto it = package.find(f.mimeType);
    ASSERT_NE(it, package.end()) << "missing from data/tessaloom-mime.xml";
    const MimeType& type = it->second;
    EXPECT_EQ(type.comment, f.mimeComment);
    std::set<std::string> globs;
    for (const std::string& ext : f.extensions) globs.insert("*." + ext);
    EXPECT_EQ(type.globs, globs);
    EXPECT_EQ(type.priority, f.magicPriority) << "magic exactly where the registry calls the bytes distinctive";
    EXPECT_EQ(type.magic.empty(), f.magicPriority == 0);
  }
  std::set<std::string> listed;
  for (const auto& [name, type] : package) listed.insert(name);
  EXPECT_EQ(listed, registered);
  std::vector<std::string> inOrder = RegisteredMimeTypes();
  // Compared as sets, so order does not count here; the desktop entry test checks the order.
  EXPECT_EQ(std::set<std::string>(inOrder.begin(), inOrder.end()), registered);

  // On every file our writers make, the package's magic and the registry's
  // distinctive tests agree on which types match.
  for (const auto& [id, bytes] : WrittenSamples()) {
    SCOPED_TRACE(id);
    std::set<std::string> byPackage, byRegistry;
    for (const auto& [name, type] : package)
      for (const MagicMatch& m : type.magic)
        if (m.Matches(bytes)) byPackage.insert(name);
    // Formats of priority 0 are left out because the package holds no magic for them, even if
    // their own test accepts the file.
    for (const FileFormat& f : FormatTable())
      if (f.magicPriority > 0 && !f.mimeType.empty() && f.recognise(bytes.data(), bytes.size()))
        byRegistry.insert(f.mimeType);
    EXPECT_EQ(byPackage, byRegistry);
  }
}

// The MimeType line of a desktop-style file.
std::string MimeTypeLine(const std::string& relative) {
  std::smatch m;
  const std::string text = ReadBuilt(relative);
  // The leading newline ties the key to the start of a line, so a longer key ending in "MimeType"
  // does not match.
  EXPECT_TRUE(std::regex_search(text, m, std::regex("\\nMimeType=([^\\n]*)"))) << relative;
  return m[1];
}

TEST(FormatRegistry, DesktopAndThumbnailerEntriesHandleTheRegisteredTypes) {
  std::string expected;
  // Each type is followed by a semicolon, the last one too, and the order must be that of the
  // registry.
  for (const std::string& type : RegisteredMimeTypes()) expected += type + ";";
  EXPECT_EQ(MimeTypeLine("data/org.orvalde.tessaloom.desktop.in"), expected);
  EXPECT_EQ(MimeTypeLine("data/tessaloom.thumbnailer.in"), expected);
}

// Software centres show, and search by, every format the program opens.
TEST(FormatRegistry, MetainfoNamesEveryFormatAndType) {
  const std::string xml = ReadBuilt("data/tessaloom.metainfo.xml");
  // Collects the text of elements written without attributes or nested tags; repeats collapse in
  // the set.
  auto elements = [&](const std::string& name) {
    std::set<std::string> out;
    std::regex element("<" + name + ">([^<]*)</" + name + ">");
    for (std::sregex_iterator it(xml.begin(), xml.end(), element), end; it != end; ++it) out.insert((*it)[1]);
    return out;
  };
  const std::set<std::string> keywords = elements("keyword");
  const std::string desktop = ReadBuilt("data/org.orvalde.tessaloom.desktop.in");
  for (const FileFormat& f : FormatTable()) {
    if (f.family == FormatFamily::Picture) continue;
    EXPECT_EQ(keywords.count(f.displayName), 1u) << f.displayName;
    // The semicolons on both sides demand a whole keyword, so a name that is just part of a longer
    // one does not pass.
    EXPECT_NE(desktop.find(";" + f.displayName + ";"), std::string::npos) << f.displayName << " not in Keywords";
    EXPECT_NE(xml.find(f.ProseName()), std::string::npos) << f.ProseName() << " not in the description";
  }
  const std::vector<std::string> types = RegisteredMimeTypes();
  EXPECT_EQ(elements("mediatype"), std::set<std::string>(types.begin(), types.end()));
}

// The Windows installer registers a type for each extension of the sprite
// and background formats the desktop knows, offers the editor for every
// extension it opens, and the thumbnail provider for what the Linux
// thumbnailer takes; Windows cannot register one with a dot of its own.
TEST(FormatRegistry, InstallerFileTypesAreTheRegistrysFormats) {
  const std::string nsh = ReadBuilt("data/tessaloom-file-types.nsh");
  // Returns the quoted arguments of each insertmacro line in the named macro's body, in file
  // order.
  auto calls = [&](const std::string& macro) {
    const size_t from = nsh.find("!macro " + macro + " EACH\n"), to = nsh.find("!macroend", from);
    EXPECT_NE(from, std::string::npos) << macro;
    std::vector<std::vector<std::string>> out;
    const std::string body = nsh.substr(from, to - from);
    // A repeated group keeps just its last repetition, so the first expression captures the whole
    // run of arguments and the second splits it into words.
    std::regex line("!insertmacro \\$\\{EACH\\}((?: \"[^\"]*\")+)\n"), word("\"([^\"]*)\"");
    for (std::sregex_iterator it(body.begin(), body.end(), line), end; it != end; ++it) {
      const std::string words = (*it)[1];
      auto& call = out.emplace_back();
      for (std::sregex_iterator w(words.begin(), words.end(), word); w != end; ++w) call.push_back((*w)[1]);
    }
    return out;
  };
  std::vector<std::vector<std::string>> types, opened, thumbnails;
  for (const FileFormat& f : FormatTable())
    for (const std::string& ext : f.extensions) {
      if (ext.find('.') != std::string::npos) continue;
      if (f.family == FormatFamily::Game && !f.mimeType.empty()) types.push_back({"Tessaloom." + ext, ext, f.mimeComment});
      // Extensions are unique among game formats, but other families may repeat one, so it is
      // listed at its first appearance. The lists are compared as vectors, so table order counts.
      if (std::find(opened.begin(), opened.end(), std::vector<std::string>{ext}) == opened.end()) opened.push_back({ext});
      // What the Linux thumbnailer takes, agents too.
      if (f.family != FormatFamily::Picture && !f.mimeType.empty()) thumbnails.push_back({ext});
    }
  EXPECT_EQ(calls("TESSALOOM_FILE_TYPES"), types);
  EXPECT_EQ(calls("TESSALOOM_OPENED_EXTENSIONS"), opened);
  EXPECT_EQ(calls("TESSALOOM_THUMBNAIL_EXTENSIONS"), thumbnails);
  EXPECT_TRUE(std::regex_search(nsh, std::regex("!define TESSALOOM_THUMBNAIL_PROVIDER_CLSID \"\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}\"\n")))
      << "the provider's class, as the registry writes a GUID";
}

// Works on the shared table itself, so the format has to be removed again at the end or the other
// tests would see it.
TEST(FormatRegistry, RegisteringAndRemovingAFormat) {
  const size_t before = FormatTable().size();
  FileFormat dummy;
  dummy.id = "dmy";
  dummy.format = static_cast<SpriteFormat>(99);
  dummy.displayName = "DMY";
  dummy.extensions = {"dmy"};
  dummy.read = [](const uint8_t*, size_t, const LoadOptions&) {
    SpriteLoadResult r;
    // Differs from the error expected below for a missing file, which shows that the failure came
    // from opening it and not from this reader.
    r.Fail(FileError::PictureUnreadable);
    return r;
  };
  RegisterFormat(dummy);
  RegisterFormat(dummy);  // again: replaces, never doubles
  EXPECT_EQ(FormatTable().size(), before + 1);
  EXPECT_EQ(FormatFromExtension("x.DMY"), static_cast<SpriteFormat>(99));
  // Registered after the pictures, yet placed before them: with ten game formats beforehand, it
  // must sit at index 10.
  EXPECT_EQ(FormatTable()[FormatsOf(FormatFamily::Game).size() - 1].id, "dmy") << "last of the game formats";
  EXPECT_EQ(LoadSpriteFile("/nonexistent/x.dmy", {}).failure.code, FileError::CannotOpenForReading);
  SpriteSaveOptions options;
  // The path cannot be written either, so this also shows that the missing writer is reported
  // ahead of any file error.
  EXPECT_EQ(SaveSpriteFile("/nonexistent/x.dmy", dummy.format, {}, options, {}).code, FileError::UnsupportedOutput)
      << "a format without a writer is not written";
  EXPECT_TRUE(UnregisterFormat("dmy"));
  // Removing an id that is no longer there reports false and leaves the table as it was.
  EXPECT_FALSE(UnregisterFormat("dmy"));
  EXPECT_EQ(FormatTable().size(), before);
  EXPECT_EQ(FormatFromExtension("x.dmy"), SpriteFormat::None);
}

}  // namespace
