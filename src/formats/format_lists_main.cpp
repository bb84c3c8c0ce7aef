// SPDX-License-Identifier: GPL-3.0-or-later
// tessaloom-format-lists OUTPUT.cmake: the format lists of the desktop files
// (MIME package, desktop and thumbnailer entries, software-centre metadata,
// package description) and of the Windows installer's file types, written
// from the registry as CMake variables that the build substitutes into the
// data files. Run by the build only, so the
// data files name exactly the formats the programs read.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "formats/registry.h"

namespace {

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Every line of text, indented.
std::string Indented(const std::string& text, const std::string& indent) {
  std::string out = indent;
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

// The formats a user opens as sprites, backgrounds or agents: everything but
// the ordinary pictures.
std::vector<const FileFormat*> GameFiles() {
  std::vector<const FileFormat*> out;
  for (const FileFormat& f : FormatTable())
    if (f.family != FormatFamily::Picture) out.push_back(&f);
  return out;
}

std::string MimePackageTypes() {
  std::string out;
  for (const FileFormat* f : GameFiles()) {
    if (f->mimeType.empty()) continue;
    if (!out.empty()) out += "\n";
    out += "  <mime-type type=\"" + XmlEscaped(f->mimeType) + "\">\n";
    out += "    <comment>" + XmlEscaped(f->mimeComment) + "</comment>\n";
    // Agents hold scripts and sounds besides their pictures.
    const char* icon = f->family == FormatFamily::Container ? "package-x-generic" : "image-x-generic";
    out += "    <generic-icon name=\"" + std::string(icon) + "\"/>\n";
    for (const std::string& extension : f->extensions) out += "    <glob pattern=\"*." + XmlEscaped(extension) + "\"/>\n";
    if (f->magicPriority > 0 && !f->mimeMagic.empty()) {
      out += "    <magic priority=\"" + std::to_string(f->magicPriority) + "\">\n";
      out += Indented(f->mimeMagic, "      ") + "\n";
      out += "    </magic>\n";
    }
    out += "  </mime-type>";
  }
  return out;
}

// Text inside an NSIS string in double quotes.
std::string NsisQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '$': out += "$$"; break;
      case '"': out += "$\\\""; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// Windows knows a file by what follows its last dot, so an extension with a
// dot of its own (cob.gz) cannot be registered there.
bool WindowsExtension(const std::string& extension) { return extension.find('.') == std::string::npos; }

// The installer's file types: a type of its own, opened by the editor, for
// each extension of the sprite and background formats the desktop knows
// (not the BMP sheet, an ordinary picture), one macro call each.
std::string NsisFileTypes() {
  std::string out;
  for (const FileFormat& f : FormatTable()) {
    if (f.family != FormatFamily::Game || f.mimeType.empty()) continue;
    for (const std::string& extension : f.extensions) {
      if (!WindowsExtension(extension)) continue;
      if (!out.empty()) out += "\n";
      out += "  !insertmacro ${EACH} " + NsisQuoted("Tessaloom." + extension) + " " + NsisQuoted(extension) + " " +
             NsisQuoted(f.mimeComment);
    }
  }
  return out;
}

// Every extension the editor opens, once, for its "Open with" entry.
std::string NsisOpenedExtensions() {
  std::string out;
  std::vector<std::string> seen;
  for (const FileFormat& f : FormatTable())
    for (const std::string& extension : f.extensions) {
      if (!WindowsExtension(extension) || std::find(seen.begin(), seen.end(), extension) != seen.end()) continue;
      seen.push_back(extension);
      if (!out.empty()) out += "\n";
      out += "  !insertmacro ${EACH} " + NsisQuoted(extension);
    }
  return out;
}

// The extensions Explorer asks the thumbnail provider about: those of every
// format the Linux thumbnailer takes (the registered MIME types), once.
std::string NsisThumbnailExtensions() {
  std::string out;
  for (const FileFormat* f : GameFiles()) {
    if (f->mimeType.empty()) continue;
    for (const std::string& extension : f->extensions) {
      if (!WindowsExtension(extension)) continue;
      if (!out.empty()) out += "\n";
      out += "  !insertmacro ${EACH} " + NsisQuoted(extension);
    }
  }
  return out;
}

// A CMake bracket argument holds any text as it is.
void Set(std::ofstream& out, const char* name, const std::string& value) {
  out << "set(" << name << " [==[" << value << "]==])\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessaloom-format-lists OUTPUT.cmake\n");
    return 2;
  }
  std::string mimeTypes, names, keywords, mediaTypes;
  std::vector<wxString> prose, containers;
  for (const FileFormat* f : GameFiles()) {
    names += f->displayName + ";";
    keywords += (keywords.empty() ? "" : "\n") + std::string("    <keyword>") + XmlEscaped(f->displayName) + "</keyword>";
    (f->family == FormatFamily::Container ? containers : prose).push_back(f->ProseName());
  }
  wxString text = JoinWords(prose, "and");
  if (!containers.empty()) text += ", and the pictures inside " + JoinWords(containers, "and") + " files";
  for (const std::string& type : RegisteredMimeTypes()) {
    mimeTypes += type + ";";
    mediaTypes += (mediaTypes.empty() ? "" : "\n") + std::string("    <mediatype>") + XmlEscaped(type) + "</mediatype>";
  }

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "# Written by tessaloom-format-lists from the format registry; do not edit.\n";
  // The desktop and thumbnailer entries' MimeType and the desktop entry's
  // Keywords, each item ended by ";".
  Set(out, "TESSALOOM_MIME_TYPES", mimeTypes);
  Set(out, "TESSALOOM_FORMAT_NAMES", names);
  // "S16, C16 ... and BMP sheets with HED, and the pictures inside PRAY
  // agent and COB files", for running text.
  Set(out, "TESSALOOM_FORMAT_PROSE", std::string(text.utf8_str()));
  // The metainfo's <keyword> and <mediatype> elements, the MIME package's
  // <mime-type> elements, one per line, indented for their place.
  Set(out, "TESSALOOM_METAINFO_KEYWORDS", keywords);
  Set(out, "TESSALOOM_METAINFO_MEDIATYPES", mediaTypes);
  Set(out, "TESSALOOM_MIME_PACKAGE_TYPES", MimePackageTypes());
  // The Windows installer's file types, "Open with" extensions and the
  // thumbnail provider's extensions, as NSIS macro calls (data/tessaloom-file-types.nsh.in).
  Set(out, "TESSALOOM_NSIS_FILE_TYPES", NsisFileTypes());
  Set(out, "TESSALOOM_NSIS_OPENED_EXTENSIONS", NsisOpenedExtensions());
  Set(out, "TESSALOOM_NSIS_THUMBNAIL_EXTENSIONS", NsisThumbnailExtensions());
  out.close();
  if (!out) {
    std::fprintf(stderr, "tessaloom-format-lists: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
