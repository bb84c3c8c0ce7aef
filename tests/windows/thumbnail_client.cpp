// SPDX-License-Identifier: GPL-3.0-or-later
// A small COM client of the Explorer thumbnail provider, run under Wine by
// scripts/windows.sh: the provider is created by its class through the
// registry, as Explorer creates it.
//
//   thumbnail_client picture SIZE FILE [X,Y=RRGGBBAA ...]
//     the thumbnail of FILE (a file stream, as Explorer's): prints
//     "WIDTHxHEIGHT" and checks each pixel given (premultiplied), the bitmap's
//     kind and alpha type, and that the DLL counts its objects and locks.
//   thumbnail_client survive SIZE FILE...
//     every FILE as a file stream and as a nameless memory stream, then
//     hostile streams made from the first (empty, cut, endless, a size that
//     lies, reads that fail): each must give an error or a valid bitmap within
//     a minute; and the first on eight threads at once, the same bitmap on
//     each. Prints how many gave which.
//
// Exit status 0 when every check passes, 1 when one fails, 3 when a stream
// took longer than its minute.
#include <windows.h>

#include <objbase.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "version.h"

namespace {

// The same class id serves to create the provider, to fetch its class factory and to build the
// registry key, so all three reach one DLL.
const CLSID kProviderClass = {TESSALOOM_THUMBNAIL_PROVIDER_CLSID_FIELDS};

// A file that can't be opened gives an empty vector, just as an empty file does; callers can't
// tell the two apart.
std::vector<uint8_t> ReadFileBytes(const wchar_t* path) {
  std::vector<uint8_t> bytes;
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  uint8_t buffer[65536];
  // ReadFile reports the end of a file as success with zero bytes, so the loop has to test the
  // count as well as the result.
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  ::CloseHandle(file);
  return bytes;
}

// A stream that misbehaves on purpose: its Stat reports `declared` bytes and
// a name, it reads `bytes` (then, when endless, zeros for ever), and its
// reads fail once `failAt` bytes have been read.
class HostileStream final : public IStream {
 public:
  // The count starts at one, so whoever news the stream owns a reference and must Release it. A
  // null name is kept as an empty string, which Stat treats as no name.
  HostileStream(std::vector<uint8_t> bytes, uint64_t declared, bool endless, uint64_t failAt, const wchar_t* name)
      : bytes_(std::move(bytes)), declared_(declared), endless_(endless), failAt_(failAt), name_(name ? name : L"") {}

  IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IStream) || iid == __uuidof(ISequentialStream)) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    // COM wants the out pointer null whenever the interface is refused.
    return E_NOINTERFACE;
  }
  IFACEMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  IFACEMETHODIMP_(ULONG) Release() override {
    // The new count is kept in a local because the member is gone once the object deletes itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  IFACEMETHODIMP Read(void* out, ULONG wanted, ULONG* got) override {
    if (got) *got = 0;
    // The limit is tested only where a read starts, not where it ends. With failAt 100 and reads
    // of 64 bytes, those at 0 and 64 succeed and the one at 128 fails; with failAt 0 the very
    // first read fails.
    if (at_ >= failAt_) return STG_E_READFAULT;
    ULONG n = 0;
    if (at_ < bytes_.size()) {
      // Real bytes and endless zeros never mix in one read. With 10 bytes left and 16 wanted, this
      // read gives 10 and S_FALSE; the next gives 16 zeros when endless, otherwise none. The
      // minimum is no larger than wanted, so the cast to ULONG loses nothing.
      n = static_cast<ULONG>(std::min<uint64_t>(wanted, bytes_.size() - at_));
      std::memcpy(out, bytes_.data() + at_, n);
    } else if (endless_) {
      n = wanted;
      std::memset(out, 0, n);
    }
    at_ += n;
    if (got) *got = n;
    return n < wanted ? S_FALSE : S_OK;
  }
  IFACEMETHODIMP Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
  IFACEMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    // Only absolute moves work; seeking from the current position or from the end is an error to
    // the caller. A position past the last byte is accepted, and Read then gives nothing or zeros.
    if (origin != STREAM_SEEK_SET || move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
    at_ = static_cast<uint64_t>(move.QuadPart);
    if (position) position->QuadPart = at_;
    return S_OK;
  }
  IFACEMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  IFACEMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  IFACEMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
  IFACEMETHODIMP Revert() override { return E_NOTIMPL; }
  IFACEMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  IFACEMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  IFACEMETHODIMP Stat(STATSTG* stat, DWORD flags) override {
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    // The size comes from declared_ alone and need not match bytes_; Read pays no heed to it.
    stat->cbSize.QuadPart = declared_;
    if (!(flags & STATFLAG_NONAME) && !name_.empty()) {
      // The caller of Stat frees the name with CoTaskMemFree, so it has to come from the COM
      // allocator. The extra character is the terminating null.
      const size_t bytes = (name_.size() + 1) * sizeof(wchar_t);
      stat->pwcsName = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
      if (!stat->pwcsName) return E_OUTOFMEMORY;
      std::memcpy(stat->pwcsName, name_.c_str(), bytes);
    }
    return S_OK;
  }
  IFACEMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

 private:
  // Being private, the destructor can be reached only through Release, so the stream can't live on
  // the stack or be deleted past its count.
  ~HostileStream() = default;
  std::atomic<ULONG> references_{1};
  std::vector<uint8_t> bytes_;
  uint64_t declared_;
  bool endless_;
  uint64_t failAt_;
  std::wstring name_;
  uint64_t at_ = 0;
};

// Whoever receives a Thumbnail owns its bitmap and must call DeleteObject. The error set at the
// start keeps a request that never ran from passing as a success.
struct Thumbnail {
  HRESULT hr = E_FAIL;
  HBITMAP bitmap = nullptr;
  WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
};

// The provider made by its class, handed the stream, asked for SIZE.
Thumbnail Ask(IStream* stream, UINT size) {
  // The calling thread must have COM initialised already. Each step runs only if the one before
  // succeeded, so hr holds the first failure, or the result of GetThumbnail when all went well.
  Thumbnail result;
  IInitializeWithStream* init = nullptr;
  result.hr = ::CoCreateInstance(kProviderClass, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&init));
  if (FAILED(result.hr)) {
    std::fprintf(stderr, "CoCreateInstance: 0x%08lx\n", static_cast<unsigned long>(result.hr));
    return result;
  }
  IThumbnailProvider* provider = nullptr;
  result.hr = init->QueryInterface(IID_PPV_ARGS(&provider));
  // The stream has to be handed over before a thumbnail is asked for; both interfaces belong to
  // the same object.
  if (SUCCEEDED(result.hr)) result.hr = init->Initialize(stream, STGM_READ);
  if (SUCCEEDED(result.hr)) result.hr = provider->GetThumbnail(size, &result.bitmap, &result.alpha);
  // The pointer is still null when QueryInterface failed, while init is valid from here on in
  // every case.
  if (provider) provider->Release();
  init->Release();
  return result;
}

// What a bitmap the provider gave must be: a 32-bit DIB section within SIZE,
// premultiplied ARGB (its rows from the top: the pixels checked tell).
bool ValidBitmap(const Thumbnail& t, UINT size, DIBSECTION& dib, std::string& why) {
  // The first failing test fills why and ends the chain, and an empty why is the verdict, so
  // callers must pass it in empty. GetObjectW returns the full size of a DIBSECTION only for a DIB
  // section; an ordinary bitmap gives the smaller BITMAP. The dib is left filled for callers that
  // go on to read pixels.
  if (t.alpha != WTSAT_ARGB) why = "alpha type " + std::to_string(t.alpha);
  else if (::GetObjectW(t.bitmap, sizeof dib, &dib) != sizeof dib) why = "not a DIB section";
  else if (dib.dsBm.bmBitsPixel != 32) why = std::to_string(dib.dsBm.bmBitsPixel) + " bits a pixel";
  else if (dib.dsBm.bmWidth <= 0 || dib.dsBm.bmHeight <= 0 || static_cast<UINT>(dib.dsBm.bmWidth) > size ||
           static_cast<UINT>(dib.dsBm.bmHeight) > size)
    why = "size " + std::to_string(dib.dsBm.bmWidth) + "x" + std::to_string(dib.dsBm.bmHeight);
  else {
    const uint8_t* p = static_cast<const uint8_t*>(dib.dsBm.bmBits);
    const size_t n = static_cast<size_t>(dib.dsBm.bmWidth) * dib.dsBm.bmHeight;
    // Bytes lie in memory as blue, green, red, alpha. A premultiplied colour can't exceed its
    // alpha: alpha 80 with red 80 passes, alpha 80 with red FF fails. Rows of 32-bit pixels have
    // no padding, so one pointer walks the whole bitmap.
    for (size_t i = 0; i < n; ++i, p += 4)
      if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) {
        why = "not premultiplied at pixel " + std::to_string(i);
        break;
      }
  }
  return why.empty();
}

int Picture(UINT size, const wchar_t* path, int count, wchar_t** checks) {
  IStream* stream = nullptr;
  HRESULT hr = ::SHCreateStreamOnFileEx(path, STGM_READ | STGM_SHARE_DENY_NONE, 0, FALSE, nullptr, &stream);
  if (FAILED(hr)) {
    std::fprintf(stderr, "SHCreateStreamOnFileEx: 0x%08lx\n", static_cast<unsigned long>(hr));
    return 1;
  }
  const Thumbnail t = Ask(stream, size);
  // Ask has released the provider too, so from here the bitmap must stand on its own, and nothing
  // of the DLL should be left alive for the unload checks below.
  stream->Release();
  if (FAILED(t.hr)) {
    std::fprintf(stderr, "no thumbnail: 0x%08lx\n", static_cast<unsigned long>(t.hr));
    return 1;
  }
  DIBSECTION dib{};
  std::string why;
  if (!ValidBitmap(t, size, dib, why)) {
    std::fprintf(stderr, "bad bitmap: %s\n", why.c_str());
    return 1;
  }
  std::printf("%ldx%ld\n", dib.dsBm.bmWidth, dib.dsBm.bmHeight);
  int status = 0;
  for (int i = 0; i < count; ++i) {
    int x = 0, y = 0;
    unsigned long expected = 0;
    // All three parts must parse and the point must lie inside the bitmap before its address is
    // worked out. A malformed check ends the run at once, whereas a wrong colour only sets the
    // status, so every mismatch is printed.
    if (std::swscanf(checks[i], L"%d,%d=%lx", &x, &y, &expected) != 3 || x < 0 || y < 0 || x >= dib.dsBm.bmWidth ||
        y >= dib.dsBm.bmHeight) {
      std::fprintf(stderr, "bad pixel check: %ls\n", checks[i]);
      return 1;
    }
    // With a width of 128, pixel 3,2 lies at (2 * 128 + 3) * 4 = 1036 bytes, counting rows from
    // the start of the memory.
    const uint8_t* p = static_cast<const uint8_t*>(dib.dsBm.bmBits) + (static_cast<size_t>(y) * dib.dsBm.bmWidth + x) * 4;
    // Memory order is turned into RRGGBBAA: bytes 10 20 30 FF become 302010FF. Red is widened
    // first because a shift by 24 as a plain int would run into the sign bit from 80 up.
    const unsigned long got = static_cast<unsigned long>(p[2]) << 24 | p[1] << 16 | p[0] << 8 | p[3];
    if (got != expected) {
      std::fprintf(stderr, "pixel %d,%d is %08lx, not %08lx\n", x, y, got, expected);
      status = 1;
    }
  }
  ::DeleteObject(t.bitmap);

  // The DLL may go only when no object of it lives and no lock holds it.
  wchar_t key[128], dll[MAX_PATH];
  wchar_t clsid[64];
  ::StringFromGUID2(kProviderClass, clsid, 64);
  std::swprintf(key, 128, L"CLSID\\%ls\\InprocServer32", clsid);
  // RegQueryValueW counts in bytes, not characters.
  LONG length = sizeof dll;
  HMODULE module = nullptr;
  // GetModuleHandleW finds a module but never loads it, so this succeeds only if COM already
  // brought in the registered DLL while making the thumbnail.
  if (::RegQueryValueW(HKEY_CLASSES_ROOT, key, dll, &length) == ERROR_SUCCESS) module = ::GetModuleHandleW(dll);
  using CanUnload = HRESULT(WINAPI*)();
  FARPROC entry = module ? ::GetProcAddress(module, "DllCanUnloadNow") : nullptr;
  CanUnload canUnload = entry ? reinterpret_cast<CanUnload>(reinterpret_cast<void*>(entry)) : nullptr;
  if (!canUnload) {
    std::fprintf(stderr, "the provider's DLL is not loaded, or has no DllCanUnloadNow\n");
    return 1;
  }
  IClassFactory* factory = nullptr;
  hr = ::CoGetClassObject(kProviderClass, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory));
  if (FAILED(hr)) return 1;
  // The live factory alone should keep the DLL in use here, so S_FALSE is expected.
  const HRESULT withFactory = canUnload();
  factory->LockServer(TRUE);
  factory->Release();
  // The factory has been released, so only the server lock is left to give S_FALSE.
  const HRESULT withLock = canUnload();
  // Cleared so that the pointer itself shows whether the next call gave a factory. The lock
  // belongs to the server, not to one factory, so a newly fetched one can undo it.
  factory = nullptr;
  ::CoGetClassObject(kProviderClass, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory));
  if (factory) {
    factory->LockServer(FALSE);
    factory->Release();
  }
  // S_OK needs every count back at zero, including those of the objects Ask created earlier.
  const HRESULT free = canUnload();
  if (withFactory != S_FALSE || withLock != S_FALSE || free != S_OK) {
    std::fprintf(stderr, "DllCanUnloadNow: %lx with a factory, %lx with a lock, %lx with neither\n",
                 static_cast<unsigned long>(withFactory), static_cast<unsigned long>(withLock),
                 static_cast<unsigned long>(free));
    status = 1;
  }
  return status;
}

// Totals of the cases run by Survives. They are changed on the calling thread after the worker has
// ended, so plain integers do; Together doesn't add to them.
int bitmaps = 0, errors = 0;

// One stream's thumbnail on a thread of its own, within a minute.
bool Survives(const std::wstring& what, UINT size, const std::function<IStream*()>& make) {
  // The job lives on this function's stack and is shared with the worker without a lock. That
  // holds because the function returns only after the thread has ended; on a timeout the process
  // is ended instead.
  struct Job {
    const std::function<IStream*()>* make;
    UINT size;
    Thumbnail result;
    std::string why;
    bool valid = false;
  } job{&make, size, {}, {}, false};
  HANDLE thread = ::CreateThread(
      nullptr, 0,
      [](void* context) -> DWORD {
        Job& job = *static_cast<Job*>(context);
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // The stream is made on the worker, so it is created and used in the same apartment.
        IStream* stream = (*job.make)();
        if (stream) {
          job.result = Ask(stream, job.size);
          stream->Release();
          DIBSECTION dib{};
          if (SUCCEEDED(job.result.hr)) job.valid = ValidBitmap(job.result, job.size, dib, job.why);
          if (job.result.bitmap) ::DeleteObject(job.result.bitmap);
        } else {
          job.why = "the stream could not be made";
        }
        ::CoUninitialize();
        return 0;
      },
      &job, 0, nullptr);
  if (!thread) return false;
  if (::WaitForSingleObject(thread, 60000) != WAIT_OBJECT_0) {
    std::printf("TIMEOUT: %ls\n", what.c_str());
    // TerminateProcess doesn't flush the C streams, so without this the timeout line could be
    // lost.
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), 3);
  }
  ::CloseHandle(thread);
  // A failed request with an empty why falls through and is counted as an error. A stream that
  // couldn't be made also has a failing hr, but its why sends it here.
  if (!job.why.empty() || (SUCCEEDED(job.result.hr) && !job.valid)) {
    std::printf("FAILED: %ls: %s\n", what.c_str(), job.why.c_str());
    return false;
  }
  (SUCCEEDED(job.result.hr) ? bitmaps : errors)++;
  std::printf("%s: %ls\n", SUCCEEDED(job.result.hr) ? "bitmap" : "error", what.c_str());
  return true;
}

IStream* MemoryStream(const std::vector<uint8_t>& bytes) {
  IStream* stream = nullptr;
  // With no handle given the stream allocates its own memory, and TRUE makes it free that memory
  // on its last Release.
  if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
  ULONG written = 0;
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  // Writing leaves the position at the end, where a reader would find nothing, so it is moved back
  // to the start.
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}

// Explorer asks from many threads at once: eight providers on eight threads,
// each in an apartment of its own, must all give the same pixels.
bool Together(UINT size, const std::vector<uint8_t>& bytes) {
  struct Job {
    const std::vector<uint8_t>* bytes;
    UINT size;
    HRESULT hr = E_FAIL;
    std::vector<uint8_t> pixels;
  };
  // All eight jobs exist before the first thread starts, because each thread keeps a pointer to
  // its element and a growing vector would move them. Each thread writes only its own job, and the
  // shared bytes are only read.
  std::vector<Job> jobs(8, Job{&bytes, size, E_FAIL, {}});
  std::vector<HANDLE> threads;
  for (Job& job : jobs) {
    HANDLE thread = ::CreateThread(
        nullptr, 0,
        [](void* context) -> DWORD {
          Job& job = *static_cast<Job*>(context);
          ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
          if (IStream* stream = MemoryStream(*job.bytes)) {
            const Thumbnail t = Ask(stream, job.size);
            stream->Release();
            job.hr = t.hr;
            DIBSECTION dib{};
            if (t.bitmap && ::GetObjectW(t.bitmap, sizeof dib, &dib) == sizeof dib) {
              const uint8_t* p = static_cast<const uint8_t*>(dib.dsBm.bmBits);
              // The pixels are copied out because the bitmap is deleted before the thread ends,
              // and the comparison comes after that.
              job.pixels.assign(p, p + static_cast<size_t>(dib.dsBm.bmWidth) * dib.dsBm.bmHeight * 4);
            }
            if (t.bitmap) ::DeleteObject(t.bitmap);
          }
          ::CoUninitialize();
          return 0;
        },
        &job, 0, nullptr);
    if (!thread) return false;
    threads.push_back(thread);
  }
  // One minute covers all eight together, not each in turn.
  if (::WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 60000) != WAIT_OBJECT_0) {
    std::printf("TIMEOUT: eight threads at once\n");
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), 3);
  }
  for (HANDLE thread : threads) ::CloseHandle(thread);
  // The first job is the reference and is compared with itself too. The tests for a failed hr and
  // for no pixels catch the case where all eight fail alike, which equality alone would let pass.
  for (const Job& job : jobs)
    if (FAILED(job.hr) || job.pixels.empty() || job.pixels != jobs.front().pixels) {
      std::printf("FAILED: eight threads at once: 0x%08lx, %zu bytes\n", static_cast<unsigned long>(job.hr),
                  job.pixels.size());
      return false;
    }
  std::printf("bitmap: eight threads at once\n");
  return true;
}

int Survive(UINT size, int count, wchar_t** files) {
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    const wchar_t* path = files[i];
    // The call stands on the right of &=, so every case runs even after one has failed.
    ok &= Survives(std::wstring(L"file ") + path, size, [path] {
      IStream* stream = nullptr;
      ::SHCreateStreamOnFileEx(path, STGM_READ | STGM_SHARE_DENY_NONE, 0, FALSE, nullptr, &stream);
      return stream;
    });
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ok &= Survives(std::wstring(L"memory ") + path, size, [&bytes] { return MemoryStream(bytes); });
  }
  const std::vector<uint8_t> first = count > 0 ? ReadFileBytes(files[0]) : std::vector<uint8_t>{};
  const wchar_t* name = count > 0 ? files[0] : L"x.c16";
  // Two to the 62nd is 4 EiB, far beyond what 32 bits or any real buffer can hold.
  const uint64_t huge = uint64_t{1} << 62;
  // The fields after what follow the order of the HostileStream constructor.
  struct Hostile {
    const wchar_t* what;
    std::vector<uint8_t> bytes;
    uint64_t declared;
    bool endless;
    uint64_t failAt;
    const wchar_t* name;
  };
  // A failAt of UINT64_MAX stands for reads that never fail. For a first file of 300 bytes, the
  // cut stream holds and declares 150, while the one that claims less declares 100 but still reads
  // all 300. Taking at most first.size() bytes for the one-byte case keeps the range valid when
  // the file is empty.
  const std::vector<Hostile> hostile = {
      {L"empty", {}, 0, false, UINT64_MAX, name},
      {L"empty, nameless", {}, 0, false, UINT64_MAX, nullptr},
      {L"cut in half", std::vector<uint8_t>(first.begin(), first.begin() + first.size() / 2), first.size() / 2, false,
       UINT64_MAX, name},
      {L"one byte", std::vector<uint8_t>(first.begin(), first.begin() + std::min<size_t>(first.size(), 1)), 1, false,
       UINT64_MAX, name},
      {L"a size that claims 4 EiB", first, huge, false, UINT64_MAX, name},
      {L"a size that claims nothing", first, 0, false, UINT64_MAX, name},
      {L"a size that claims less", first, first.size() / 3, false, UINT64_MAX, name},
      {L"endless, with a small size", first, first.size(), true, UINT64_MAX, name},
      {L"endless, claiming 4 EiB", {}, huge, true, UINT64_MAX, name},
      {L"reads fail at once", first, first.size(), false, 0, name},
      {L"reads fail after 100 bytes", first, first.size(), false, 100, name},
      {L"a name of another format", first, first.size(), false, UINT64_MAX, L"x.blk"},
      {L"an agent's name", first, first.size(), false, UINT64_MAX, L"x.agents"},
      {L"a name with an entry", first, first.size(), false, UINT64_MAX, L"x.cob::y.c16"},
  };
  // Each stream takes its own copy of the bytes, and Survives waits for its thread, so capturing h
  // by reference is enough.
  for (const Hostile& h : hostile)
    ok &= Survives(h.what, size, [&h] { return new HostileStream(h.bytes, h.declared, h.endless, h.failAt, h.name); });

  ok &= Together(size, first);
  std::printf("%d bitmaps, %d errors\n", bitmaps, errors);
  return ok ? 0 : 1;
}

}  // namespace

int main() {
  int argc = 0;
  // The arguments are taken from the wide command line, so file names outside the ANSI code page
  // arrive whole.
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv || argc < 4) {
    std::fprintf(stderr, "usage: thumbnail_client picture|survive SIZE FILE...\n");
    return 2;
  }
  // Text that isn't a number gives 0, and ValidBitmap then rejects any bitmap, since none fits in
  // a size of 0.
  const UINT size = static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10));
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  // An unknown mode leaves this 2 in place, the same status as for bad usage. In picture mode
  // argv[3] is the file and the rest are pixel checks, so six arguments, the program included,
  // make two checks; survive takes everything from argv[3] as files.
  int status = 2;
  if (std::wcscmp(argv[1], L"picture") == 0) status = Picture(size, argv[3], argc - 4, argv + 4);
  else if (std::wcscmp(argv[1], L"survive") == 0) status = Survive(size, argc - 3, argv + 3);
  ::CoUninitialize();
  return status;
}
