// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail provider's COM side: its class factory, the provider object
// (IInitializeWithStream, IThumbnailProvider) and the DLL's two entry points.
// Every failure, whatever the stream holds or does, is an error HRESULT:
// Explorer then shows its own icon.
#include <wx/defs.h>

#ifdef __WXMSW__

#include <wx/msw/wrapwin.h>

#include <objbase.h>
#include <propsys.h>
#include <thumbcache.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "platform/thumbnail_provider.h"
#include "version.h"

namespace {

const CLSID kProviderClass = {TESSALOOM_THUMBNAIL_PROVIDER_CLSID_FIELDS};

// What DllCanUnloadNow weighs: objects alive and LockServer's locks.
std::atomic<long> liveObjects{0};
std::atomic<long> serverLocks{0};

// The toolkit and the thread pool the core starts cannot be stopped safely
// once they run (never from DllMain, and the pool's threads would outlive
// the code), so the first thumbnail keeps the DLL loaded until the process
// ends.
void StayLoaded() {
  static std::once_flag once;
  std::call_once(once, [] {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(&StayLoaded), &self);
  });
}

// The stream's bytes, read to its end but never more than limit: the size
// the stream reports is only a hint (it may lie, or grow).
HRESULT ReadStream(IStream* stream, uint64_t limit, std::vector<uint8_t>& bytes, wxString& name) {
  STATSTG stat{};
  uint64_t hint = 0;
  if (SUCCEEDED(stream->Stat(&stat, STATFLAG_DEFAULT))) {
    // Only the file's own name: its folders' dots are no extension.
    if (stat.pwcsName) name = wxString(stat.pwcsName).AfterLast('\\').AfterLast('/');
    ::CoTaskMemFree(stat.pwcsName);
    hint = stat.cbSize.QuadPart;
  }
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);  // a stream that cannot seek is read from where it is
  bytes.reserve(static_cast<size_t>(std::min(hint, limit)));
  constexpr ULONG kChunk = 1 << 16;
  std::vector<uint8_t> chunk(kChunk);
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(chunk.data(), kChunk, &got);
    if (FAILED(hr)) return hr;
    if (got > kChunk) return E_UNEXPECTED;
    if (got == 0) return S_OK;
    if (bytes.size() + got > limit) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
  }
}

// A 32-bit top-down DIB section of the picture, premultiplied as the shell
// takes WTSAT_ARGB.
HBITMAP MakeBitmap(const platform::ThumbnailPicture& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) ::DeleteObject(bitmap);
    return nullptr;
  }
  uint8_t* out = static_cast<uint8_t*>(bits);
  const uint8_t* in = picture.rgba.data();
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  for (size_t i = 0; i < pixels; ++i, in += 4, out += 4) {
    const unsigned a = in[3];
    out[0] = static_cast<uint8_t>((in[2] * a + 127) / 255);
    out[1] = static_cast<uint8_t>((in[1] * a + 127) / 255);
    out[2] = static_cast<uint8_t>((in[0] * a + 127) / 255);
    out[3] = static_cast<uint8_t>(a);
  }
  return bitmap;
}

// The reference count of each of the server's objects, which the last
// Release deletes.
template <typename Object>
class Counted {
 protected:
  ULONG Hold() { return ++references_; }
  ULONG Drop() {
    const ULONG left = --references_;
    if (left == 0) delete static_cast<Object*>(this);
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

class Provider final : public IInitializeWithStream, public IThumbnailProvider, Counted<Provider> {
  friend class Counted<Provider>;


 public:
  Provider() { ++liveObjects; }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;

  IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IInitializeWithStream)) {
      *object = static_cast<IInitializeWithStream*>(this);
    } else if (iid == __uuidof(IThumbnailProvider)) {
      *object = static_cast<IThumbnailProvider*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  IFACEMETHODIMP_(ULONG) AddRef() override { return Hold(); }
  IFACEMETHODIMP_(ULONG) Release() override { return Drop(); }

  IFACEMETHODIMP Initialize(IStream* stream, DWORD) override {
    if (!stream) return E_INVALIDARG;
    if (stream_) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    stream_ = stream;
    stream_->AddRef();
    return S_OK;
  }

  IFACEMETHODIMP GetThumbnail(UINT side, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override {
    if (!bitmap || !alpha) return E_POINTER;
    *bitmap = nullptr;
    *alpha = WTSAT_UNKNOWN;
    if (!stream_) return E_UNEXPECTED;
    // The Linux thumbnailer's largest size.
    if (side == 0 || side > 4096) return E_INVALIDARG;
    try {
      std::vector<uint8_t> bytes;
      wxString name;
      if (const HRESULT hr = ReadStream(stream_, platform::ThumbnailInputLimit(), bytes, name); FAILED(hr)) return hr;
      StayLoaded();
      platform::ThumbnailPicture picture;
      if (!platform::MakeThumbnailPicture(bytes.data(), bytes.size(), name, static_cast<int>(side), picture))
        return E_FAIL;
      const int most = static_cast<int>(side);
      if (picture.width <= 0 || picture.height <= 0 || picture.width > most || picture.height > most ||
          picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
        return E_FAIL;
      *bitmap = MakeBitmap(picture);
      if (!*bitmap) return E_OUTOFMEMORY;
      *alpha = WTSAT_ARGB;
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  ~Provider() {
    if (stream_) stream_->Release();
    --liveObjects;
  }

  IStream* stream_ = nullptr;
};

class Factory final : public IClassFactory, Counted<Factory> {
  friend class Counted<Factory>;

 public:
  Factory() { ++liveObjects; }
  Factory(const Factory&) = delete;
  Factory& operator=(const Factory&) = delete;

  IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IClassFactory)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  IFACEMETHODIMP_(ULONG) AddRef() override { return Hold(); }
  IFACEMETHODIMP_(ULONG) Release() override { return Drop(); }

  IFACEMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Provider* provider = new (std::nothrow) Provider;
    if (!provider) return E_OUTOFMEMORY;
    const HRESULT hr = provider->QueryInterface(iid, object);
    provider->Release();
    return hr;
  }
  IFACEMETHODIMP LockServer(BOOL lock) override {
    if (lock)
      ++serverLocks;
    else
      --serverLocks;
    return S_OK;
  }

 private:
  ~Factory() { --liveObjects; }
};

}  // namespace

// COM's two ways in, the DLL's only exports of its own.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (classId != kProviderClass) return CLASS_E_CLASSNOTAVAILABLE;
  Factory* factory = new (std::nothrow) Factory;
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return liveObjects == 0 && serverLocks == 0 ? S_OK : S_FALSE; }

#endif  // __WXMSW__
