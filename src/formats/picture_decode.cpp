// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture_decode.h"

#include <gif_lib.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <wx/imagbmp.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/animated_gif.h"
#include "formats/frame_image.h"

// stb_image for BMP, TGA and binary PNM, whose toolkit decoders crash or
// write past their pictures on hostile files; only those, so nothing else of
// it is reachable. (Its GIF decoder corrupted memory under fuzzing: GIF goes
// to giflib.)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNM
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// Turns the bytes of an ordinary picture into one image with alpha, and builds the registry
// entries that read such files. ReadPicture probes the header, checks the claimed size and calls
// DecodePicture, which picks one decoder by the probed type and measures the result again. The
// decoders only report success or failure; their callers name the reason. PNG and JPEG need the
// handlers that SetUpPictureDecoding registers, so it has to run first. Pixel blocks from malloc
// are owned through this deleter, so each return path frees them.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, FreeDeleter>;

// A frame from interleaved RGBA bytes.
bool FrameFromRgba(const uint8_t* rgba, int width, int height, wxImage& out) {
  if (!AllocateFrame(width, height, out)) return false;
  // wxImage keeps colour and alpha in separate planes, so pixel i goes to bytes 3 * i onwards of
  // one and byte i of the other.
  uint8_t* rgb = out.GetData();
  uint8_t* alpha = out.GetAlpha();
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < pixels; ++i, rgba += 4, rgb += 3) {
    rgb[0] = rgba[0];
    rgb[1] = rgba[1];
    rgb[2] = rgba[2];
    alpha[i] = rgba[3];
  }
  return true;
}

bool DecodeWithToolkit(const uint8_t* data, size_t size, wxBitmapType type, wxImage& image) {
  // The handler list is process-wide; without a registered handler the picture counts as
  // undecodable.
  wxImageHandler* handler = wxImage::FindHandler(type);
  if (!handler) return false;
  wxMemoryInputStream stream(data, size);
  // Not verbose: the JPEG library would print its complaints on standard error.
  return handler->LoadFile(&image, stream, false, -1) && image.IsOk();
}

bool DecodeWithStb(const uint8_t* data, size_t size, wxImage& image) {
  // stb_image takes the length as an int, and a larger size would not survive the cast below.
  if (size > static_cast<size_t>(INT32_MAX)) return false;
  int width = 0, height = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file stores; channels only receives the file's own
  // count and is not used.
  Block rgba(stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4));
  return rgba && FrameFromRgba(rgba.get(), width, height, image);
}

bool DecodeWebp(const uint8_t* data, size_t size, const PictureInfo& info, wxImage& image) {
  int width = 0, height = 0;
  // The stream must have the size the probe found, because that is the size the budget was asked
  // about and the buffer below is made from it.
  if (!WebPGetInfo(data, size, &width, &height) || uint64_t(width) != info.width || uint64_t(height) != info.height)
    return false;
  const size_t stride = static_cast<size_t>(width) * 4, bytes = stride * static_cast<size_t>(height);
  Block rgba(static_cast<uint8_t*>(std::malloc(bytes)));
  // The library is given the buffer's size as well as the stride, and returns null when the stream
  // cannot be decoded.
  if (!rgba || !WebPDecodeRGBAInto(data, size, rgba.get(), bytes, static_cast<int>(stride))) return false;
  return FrameFromRgba(rgba.get(), width, height, image);
}

// GIF through giflib: the first frame only, on its logical screen, which is
// transparent where the frame does not cover it.
struct GifSource {
  const uint8_t* data;
  size_t size, pos;
};

int GifRead(GifFileType* gif, GifByteType* buffer, int count) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  // pos never passes size, so the subtraction cannot wrap. A request for 10 bytes with 3 left
  // copies 3 and returns 3, which giflib treats as a failed read.
  const size_t n = std::min<size_t>(source->size - source->pos, count > 0 ? static_cast<size_t>(count) : 0);
  std::memcpy(buffer, source->data + source->pos, n);
  source->pos += n;
  return static_cast<int>(n);
}

// Walks the records in file order, since giflib reads the stream only forwards: extensions are
// consumed, the first image is drawn and the function returns without reading further.
bool DecodeGif(const uint8_t* data, size_t size, const PictureInfo& info, wxImage& image) {
  GifSource source{data, size, 0};
  int status = 0;
  // giflib keeps the pointer to source for its reads, so source is declared first and outlives the
  // handle. The deleter closes the file on each return.
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpen(&source, GifRead, &status), [](GifFileType* g) {
    int ignored;
    DGifCloseFile(g, &ignored);
  });
  // The logical screen is compared, not the frame, because the output image has the screen's size.
  if (!gif || uint64_t(gif->SWidth) != info.width || uint64_t(gif->SHeight) != info.height) return false;
  // Colour indices run from 0 to 255, so -1 matches no pixel until an extension names a
  // transparent one.
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return false;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return false;
      // block[0] is the length of the data after it, bit 0 of block[1] says that a transparent
      // index is given, and block[4] is that index. The bytes 4, 1, 10, 0, 5 make index 5
      // transparent.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
      // The extension's remaining sub-blocks have to be read up to the null block before the next
      // record can be asked for.
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return false;
      continue;
    }
    // Reaching the end record here means the file has no image, which counts as undecodable.
    if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR) return false;
    const GifImageDesc& frame = gif->Image;
    // The frame's own colour map takes precedence over the screen's.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    // The row writes below rely on the frame lying wholly inside the screen; without this test
    // they could run outside the image.
    if (!map || frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0 ||
        frame.Left + frame.Width > gif->SWidth || frame.Top + frame.Height > gif->SHeight)
      return false;
    if (!CreateBlankFrame(gif->SWidth, gif->SHeight, image)) return false;
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4,
    // every 4th from 2, every 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int step = frame.Interlace ? kStep[pass] : 1;
      // Rows arrive in pass order and y is the row's real place. A frame 10 rows high comes as 0,
      // 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
      for (int y = frame.Interlace ? kStart[pass] : 0; y < frame.Height; y += step) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return false;
        // The row's first pixel, counted over the whole screen: on a screen 100 wide, row 2 of a
        // frame at left 10, top 5 starts at 7 * 100 + 10 = 710, which is byte 2130 of the colours.
        const size_t at = static_cast<size_t>(frame.Top + y) * gif->SWidth + frame.Left;
        uint8_t* rgb = image.GetData() + at * 3;
        uint8_t* alpha = image.GetAlpha() + at;
        for (int x = 0; x < frame.Width; ++x) {
          const int index = line[x];
          // A skipped pixel keeps the blank frame's transparency.
          if (index == transparent) continue;
          // A map may have fewer colours than the indices can name. An index beyond it keeps the
          // blank frame's colour but still becomes opaque.
          if (index < map->ColorCount) {
            rgb[3 * x] = map->Colors[index].Red;
            rgb[3 * x + 1] = map->Colors[index].Green;
            rgb[3 * x + 2] = map->Colors[index].Blue;
          }
          alpha[x] = wxIMAGE_ALPHA_OPAQUE;
        }
      }
    }
    return true;
  }
}

// TIFF through the TIFF library from memory, with its own allocation limit.
struct TiffSource {
  const uint8_t* data;
  toff_t size, pos;
};

tsize_t TiffRead(thandle_t handle, tdata_t buffer, tsize_t count) {
  auto* source = static_cast<TiffSource*>(handle);
  // TiffSeek accepts positions past the end, where the plain subtraction would wrap to a huge
  // count; a read there returns 0 bytes.
  const toff_t left = source->pos < source->size ? source->size - source->pos : 0;
  const toff_t n = std::min<toff_t>(left, static_cast<toff_t>(count));
  std::memcpy(buffer, source->data + source->pos, n);
  source->pos += n;
  return static_cast<tsize_t>(n);
}
// The library's open call requires a write function even for reading.
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<TiffSource*>(handle);
  const toff_t base = whence == SEEK_CUR ? source->pos : whence == SEEK_END ? source->size : 0;
  // Offsets are unsigned, so a sum beyond 64 bits is refused and the position stays where it was.
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  source->pos = base + offset;
  return source->pos;
}
// The bytes belong to the caller, so there is nothing to close.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }
// Returning 0 says that no mapping is available, which leaves TiffRead as the way to the bytes.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}
// A non-zero result tells the library that the message was handled, so it does not go on to the
// global handler.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool DecodeTiff(const uint8_t* data, size_t size, const PictureInfo& info, wxImage& image) {
  TiffSource source{data, size, 0};
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  if (!options) return false;
  // No single buffer of the library's may exceed the picture itself in RGBA.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(info.width * info.height * 4 + (1 << 20)));
  // These handlers belong to this one open call, so the library's process-wide handlers stay
  // unchanged.
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffQuiet, nullptr);
  std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFClientOpenExt("picture", "rm", &source, TiffRead, TiffWrite, TiffSeek,
                                                                TiffClose, TiffSize, TiffMap, TiffUnmap, options.get()),
                                              TIFFClose);
  if (!tiff) return false;
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
    return false;
  // Compared before the raster is allocated, so its size is the one the budget was asked about.
  if (width != info.width || height != info.height) return false;
  const size_t pixels = static_cast<size_t>(width) * height;
  Block raster(static_cast<uint8_t*>(std::malloc(pixels * 4)));
  // The orientation puts the top row first, as wxImage stores it; the library's plain RGBA call
  // would start at the bottom.
  if (!raster || !TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<uint32_t*>(raster.get()),
                                            ORIENTATION_TOPLEFT, 0))
    return false;
  // The raster holds A B G R from the top bit down: R, G, B, A in memory.
  return FrameFromRgba(raster.get(), static_cast<int>(width), static_cast<int>(height), image);
}

void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  // The utf8_str buffers are temporaries that last until the end of this statement, so their
  // pointers hold for the whole call.
  std::fprintf(stderr, "%s:%d: %s: assertion \"%s\" failed: %s\n", file.utf8_str().data(), line, func.utf8_str().data(),
               cond.utf8_str().data(), msg.utf8_str().data());
}

}  // namespace

void SetUpPictureDecoding() {
  // Looking first keeps a second call from adding a handler twice. wxImage takes ownership of the
  // handlers it is given.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  // BMP for the sheets the writer encodes.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP)) wxImage::AddHandler(new wxBMPHandler);
  wxSetAssertHandler(PrintAssert);
}

bool DecodePicture(const uint8_t* data, size_t size, const PictureInfo& info, const wxString& what,
                   limits::PixelBudget& budget, wxImage& out, Failure& failure) {
  // Cleared first, because a failure left from an earlier picture would read as a refusal of this
  // one.
  failure = Failure();
  switch (info.state) {
    case PictureInfo::State::Unknown:
    // The failure stays empty here, as it does when a decoder gives up.
    case PictureInfo::State::Damaged: return false;
    case PictureInfo::State::Unsupported: failure = {FileError::PictureUnsupported, {}}; return false;
    case PictureInfo::State::Sized: break;
  }
  {
    // Check without charging: the decoded size is charged below.
    limits::PixelBudget probe = budget;
    // Taking from a copy leaves the real total alone, so the picture is not counted twice. A claim
    // that does not fit ends here, before any decoder runs.
    if (!probe.Take(info.width, info.height, what, failure)) return false;
  }
  wxImage image;
  bool decoded = false;
  {
    // The toolkit logs its complaints about damaged pictures; readers never show anything.
    wxLogNull quiet;
    switch (info.type) {
      case PictureType::PNG: decoded = DecodeWithToolkit(data, size, wxBITMAP_TYPE_PNG, image); break;
      case PictureType::JPEG: decoded = DecodeWithToolkit(data, size, wxBITMAP_TYPE_JPEG, image); break;
      case PictureType::GIF: decoded = DecodeGif(data, size, info, image); break;
      case PictureType::BMP:
      case PictureType::TGA:
      case PictureType::PNM: decoded = DecodeWithStb(data, size, image); break;
      case PictureType::TIFF: decoded = DecodeTiff(data, size, info, image); break;
      case PictureType::WebP: decoded = DecodeWebp(data, size, info, image); break;
      default: failure = {FileError::PictureUnsupported, {}}; return false;
    }
  }
  if (!decoded) return false;
  // The GIF, TIFF and WebP decoders compare their size with the probed one, but the toolkit and
  // stb_image paths do not, so the charge uses the size that really came out.
  if (!budget.Take(static_cast<uint64_t>(image.GetWidth()), static_cast<uint64_t>(image.GetHeight()), what, failure))
    return false;
  // Some decoders return colours only, as for a JPEG, while callers are promised an alpha channel.
  if (!EnsureAlpha(image)) {
    failure = {FileError::OutOfMemoryReading, {}};
    return false;
  }
  // The only write to out, so a failed call leaves the caller's image as it was. The assignment
  // shares the pixels instead of copying them.
  out = image;
  return true;
}

SpriteLoadResult ReadPicture(const uint8_t* data, size_t size, bool nameSaysTga, const LoadOptions& options) {
  SpriteLoadResult result;
  if (options.progress) options.progress(0, 0, "Loading image");
  const PictureInfo info = ProbePicture(data, size, nameSaysTga);
  result.picture = info.type;
  // A claim beyond what any load may hold is named as such, damaged or not.
  if (!limits::CheckPictureSize(info.width, info.height, "The picture", result.failure)) return result;
  if (info.state == PictureInfo::State::Sized) {
    // Stored before the check so that a refused load still tells the caller how much it needs. The
    // product is at most 2^28 after the size check above.
    result.neededPixels = info.width * info.height;
    if (!limits::CheckLoadSize(result.neededPixels, options.maxPixels, result.failure)) return result;
  }
  // The budget has the same limit as the check on the header, so a picture that decodes larger
  // than it claimed is still held to it.
  limits::PixelBudget budget(options.maxPixels);
  wxImage image;
  if (!DecodePicture(data, size, info, "The picture", budget, image, result.failure)) {
    // An empty failure means the bytes could not be decoded; a refusal keeps its own reason.
    if (!result.failure) result.Fail(FileError::PictureUnreadable);
    return result;
  }
  result.frames.push_back(image);
  result.format = kPictureDocumentFormat;
  result.pixelFormat = PixelFormat16::RGB565;
  // Set only here, after each check has passed.
  result.ok = true;
  return result;
}

namespace {

// Only the pictures with an offer order are in the dialogs' lists.
FileFormat Picture(std::string id, std::string name, std::vector<std::string> extensions, int offerOrder,
                   PictureType type) {
  FileFormat f;
  f.id = std::move(id);
  f.family = FormatFamily::Picture;
  f.displayName = std::move(name);
  f.extensions = std::move(extensions);
  f.offerOrder = offerOrder;
  f.caps.knownByName = type == PictureType::TGA;
  const bool byName = f.caps.knownByName;
  // The type is captured by value because the entry outlives this call. An entry recognises a file
  // only when the probe names exactly its type, so two entries of different types cannot both
  // claim the same bytes.
  if (!byName) f.recognise = [type](const uint8_t* d, size_t n) { return ProbePicture(d, n).type == type; };
  // For TGA, byName is true and reaches the probe as the hint that the file's name says TGA.
  f.read = [byName](const uint8_t* d, size_t n, const LoadOptions& options) {
    return ReadPicture(d, n, byName, options);
  };
  return f;
}

}  // namespace

std::vector<FileFormat> PictureFormats() {
  // Built apart from the others because it also gets a write function.
  FileFormat gif = Picture("gif", "GIF", {"gif"}, -1, PictureType::GIF);
  // Export Animation writes all frames into one looping GIF.
  gif.caps.frames = true;
  gif.write = [](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                 const ProgressCallback& progress) { return EncodeAnimatedGif(frames, options.frameDelay, out, progress); };
  // The place in this list is not the offer order: PNG, BMP and TIFF have 0, 1 and 2, and -1 marks
  // the entries that are not offered.
  return {Picture("png", "PNG", {"png"}, 0, PictureType::PNG),
          Picture("jpeg", "JPEG", {"jpg", "jpeg"}, -1, PictureType::JPEG),
          gif,
          Picture("tiff", "TIFF", {"tif", "tiff"}, 2, PictureType::TIFF),
          Picture("tga", "TGA", {"tga"}, -1, PictureType::TGA),
          Picture("bmp-picture", "BMP", {"bmp"}, 1, PictureType::BMP)};
}
