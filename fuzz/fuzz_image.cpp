// Any bytes as an ordinary picture through the dispatch (the image library
// recognises the content).
#include "formats/sprite_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  const std::string path = fuzzsupport::Folder() + "/picture.img";
  fuzzsupport::WriteFile(path, data, size);
  SpriteLoadResult result = LoadSpriteFile(path, {});
  if (result.ok && (result.frames.size() != 1 || !result.frames[0].HasAlpha())) __builtin_trap();
  return 0;
}
