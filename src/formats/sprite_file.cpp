// Placeholder dispatch until the format readers and writers land: ordinary
// pictures load, nothing saves.
#include "formats/sprite_file.h"

#include <wx/file.h>

SpriteFormat FormatFromExtension(const wxString& path) {
  wxString ext = path.AfterLast('.').Lower();
  if (ext == "s16") return SpriteFormat::S16;
  if (ext == "c16") return SpriteFormat::C16;
  if (ext == "s32") return SpriteFormat::S32;
  if (ext == "bmp") return SpriteFormat::BMP;
  if (ext == "blk") return SpriteFormat::BLK;
  if (ext == "blk32") return SpriteFormat::BLK32;
  return SpriteFormat::None;
}

SpriteLoadResult LoadSpriteFile(const wxString& path, const ProgressCallback&) {
  SpriteLoadResult result;
  wxImage image;
  if (!image.LoadFile(path, wxBITMAP_TYPE_ANY)) {
    result.error = "Could not read this image. The format may be unsupported or the file may be damaged.";
    return result;
  }
  if (!image.HasAlpha()) image.InitAlpha();
  result.frames.push_back(image);
  result.format = SpriteFormat::S32;
  result.ok = true;
  return result;
}

bool SaveSpriteFile(const wxString&, SpriteFormat, const FrameList&, SpriteSaveOptions&, wxString& error,
                    const ProgressCallback&) {
  error = "Unsupported output format.";
  return false;
}

bool WriteWholeFile(const wxString& path, const std::vector<uint8_t>& bytes, wxString& error) {
  wxFile file(path, wxFile::write);
  if (!file.IsOpened()) {
    error = "Could not open the file for writing.";
    return false;
  }
  if (file.Write(bytes.data(), bytes.size()) != bytes.size()) {
    error = "Could not write the whole file.";
    return false;
  }
  return true;
}
