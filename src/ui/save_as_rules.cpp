// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/save_as_rules.h"

#include <vector>

#include "formats/container.h"
#include "formats/registry.h"

namespace {

// The format Save As offers at filterIndex; its first one for an index out of range.
const FileFormat* Offered(int filterIndex) {
  const std::vector<const FileFormat*> formats = SaveAsFormats();
  if (formats.empty()) return nullptr;
  return formats[filterIndex >= 0 && static_cast<size_t>(filterIndex) < formats.size() ? filterIndex : 0];
}

}  // namespace

int SaveAsAgentsFilterIndex() { return static_cast<int>(SaveAsFormats().size()); }

int SaveAsFilterIndex(SpriteFormat format) {
  const std::vector<const FileFormat*> formats = SaveAsFormats();
  for (size_t i = 0; i < formats.size(); ++i)
    if (formats[i]->format == format) return static_cast<int>(i);
  return 0;
}

SpriteFormat SaveAsFilterFormat(int filterIndex) {
  const FileFormat* f = Offered(filterIndex);
  return f ? f->format : SpriteFormat::None;
}

wxString SaveAsFilterExtension(int filterIndex) {
  const FileFormat* f = Offered(filterIndex);
  return f ? wxString(f->PrimaryExtension()) : wxString();
}

SaveAsTarget ResolveSaveAsTarget(const wxString& typedPath, int filterIndex) {
  SaveAsTarget target;
  target.format = FormatFromExtension(typedPath);
  target.path = typedPath;
  if (target.format == SpriteFormat::None) {
    target.format = SaveAsFilterFormat(filterIndex);
    target.path += "." + SaveAsFilterExtension(filterIndex);
  }
  return target;
}

bool SaveKeepsPath(const wxString& path, SpriteFormat format) {
  // A picture inside an agent goes back into its block, in its own format.
  ContainerPath where;
  if (SplitContainerPath(path, where)) return format != SpriteFormat::None;
  return format != SpriteFormat::None && FormatFromExtension(path) == format;
}
