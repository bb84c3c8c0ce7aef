// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_filters.h"

#include <algorithm>
#include <string>
#include <vector>

#include "formats/registry.h"

namespace {

using Formats = std::vector<const FileFormat*>;

// Appends each format's extensions once, in order.
void AddExtensions(const Formats& formats, std::vector<std::string>& out) {
  // Skips what is already in out, also from earlier calls, so several lists can be gathered into
  // one without repeats.
  for (const FileFormat* f : formats)
    for (const std::string& ext : f->extensions)
      if (std::find(out.begin(), out.end(), ext) == out.end()) out.push_back(ext);
}

// "*.s16;*.c16"
wxString Patterns(const std::vector<std::string>& extensions) {
  wxString out;
  for (const std::string& ext : extensions) out += (out.empty() ? "*." : ";*.") + wxString(ext);
  return out;
}

wxString PatternsOf(const Formats& formats) {
  std::vector<std::string> extensions;
  AddExtensions(formats, extensions);
  return Patterns(extensions);
}

// The label shows each format's first extension only ("*.jpg", not "*.jpeg").
wxString PrimaryPatternsOf(const Formats& formats) {
  // Formats that share a first extension give one pattern, and a format without extensions is
  // passed over before PrimaryExtension() is called.
  std::vector<std::string> extensions;
  for (const FileFormat* f : formats)
    if (!f->extensions.empty() &&
        std::find(extensions.begin(), extensions.end(), f->PrimaryExtension()) == extensions.end())
      extensions.push_back(f->PrimaryExtension());
  return Patterns(extensions);
}

// Game formats whose files are also ordinary pictures go last, so the list
// runs on into the pictures.
Formats GameFormatsForOpening() {
  Formats games = FormatsOf(FormatFamily::Game);
  // Sorts a local copy, so the registry's order is untouched. The partition is stable: A, B, C
  // with only A having hedSheet becomes B, C, A.
  std::stable_partition(games.begin(), games.end(), [](const FileFormat* f) { return !f->caps.hedSheet; });
  return games;
}

// Both lists go through one vector, so an extension they share appears once, at its place in
// first.
wxString Join(const Formats& first, const Formats& second) {
  std::vector<std::string> extensions;
  AddExtensions(first, extensions);
  AddExtensions(second, extensions);
  return Patterns(extensions);
}

const char* const kAllFiles = "All files (*.*)|*.*";

// "Label (*.ext)|*.ext" for each format, by its first extension.
wxString OneFilterEach(const Formats& formats, std::string FileFormat::*label) {
  // Filter n belongs to formats[n], so a dialog's filter index can be mapped back to the format.
  // The label member chooses which of the format's names is shown.
  wxString out;
  for (const FileFormat* f : formats) {
    const wxString pattern = "*." + wxString(f->PrimaryExtension());
    out += (out.empty() ? "" : "|") + wxString(f->*label) + " (" + pattern + ")|" + pattern;
  }
  return out;
}

wxString AgentsFilter() {
  const wxString patterns = PatternsOf(FormatsOf(FormatFamily::Container));
  return "Agents and COBs (" + patterns + ")|" + patterns;
}

}  // namespace

wxString OpenWildcard() {
  const Formats games = GameFormatsForOpening(), pictures = FormatsOf(FormatFamily::Picture);
  const wxString gamePatterns = PatternsOf(games);
  // The filters come in a fixed order: 0 everything, 1 game formats, 2 agents, 3 images, 4 all
  // files. The images label lists first extensions only, but its pattern matches the alternatives
  // too.
  return "All supported files|" + Join(games, pictures) + ";" + PatternsOf(FormatsOf(FormatFamily::Container)) +
         "|Creatures sprites and backgrounds (" + gamePatterns + ")|" + gamePatterns + "|" + AgentsFilter() +
         "|Images (" + PrimaryPatternsOf(pictures) + ")|" + PatternsOf(pictures) + "|" + kAllFiles;
}

wxString ImportWildcard() {
  // Pictures lead the join, so an extension that both families have is listed among the pictures.
  // Container extensions are left to the all files filter.
  return "Images, sprites, and backgrounds|" + Join(FormatsOf(FormatFamily::Picture), FormatsOf(FormatFamily::Game)) +
         "|" + kAllFiles;
}

wxString SaveAsWildcard() { return OneFilterEach(SaveAsFormats(), &FileFormat::filterLabel); }

// The agents filter goes last so that the indices of the SaveAsFormats() filters stay the same;
// its own index equals their count.
wxString SaveAsDialogWildcard() { return SaveAsWildcard() + "|" + AgentsFilter(); }

wxString ExportFrameWildcard() { return OneFilterEach(ExportFormats(), &FileFormat::displayName); }

wxString AnimationWildcard() { return OneFilterEach(AnimationFormats(), &FileFormat::displayName); }
