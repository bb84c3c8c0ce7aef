#include "ui/save_as_rules.h"

const char* const kSaveAsWildcard =
    "S32 - 32-bit RGBA, lossless (*.s32)|*.s32|"
    "C16 - 16-bit compressed (*.c16)|*.c16|"
    "S16 - 16-bit uncompressed (*.s16)|*.s16|"
    "BMP sprite sheet with .hed file (*.bmp)|*.bmp|"
    "BLK32 background - 32-bit RGBA, lossless (*.blk32)|*.blk32|"
    "BLK background - 16-bit (*.blk)|*.blk";

namespace {

struct FilterEntry {
  SpriteFormat format;
  const char* extension;
};

constexpr FilterEntry kFilters[] = {
    {SpriteFormat::S32, "s32"}, {SpriteFormat::C16, "c16"},     {SpriteFormat::S16, "s16"},
    {SpriteFormat::BMP, "bmp"}, {SpriteFormat::BLK32, "blk32"}, {SpriteFormat::BLK, "blk"},
};
constexpr int kFilterCount = sizeof(kFilters) / sizeof(kFilters[0]);

const FilterEntry& Filter(int index) { return kFilters[index >= 0 && index < kFilterCount ? index : 0]; }

}  // namespace

int SaveAsFilterIndex(SpriteFormat format) {
  for (int i = 0; i < kFilterCount; ++i) {
    if (kFilters[i].format == format) return i;
  }
  return 0;
}

SpriteFormat SaveAsFilterFormat(int filterIndex) { return Filter(filterIndex).format; }

wxString SaveAsFilterExtension(int filterIndex) { return Filter(filterIndex).extension; }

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
  return format != SpriteFormat::None && FormatFromExtension(path) == format;
}
