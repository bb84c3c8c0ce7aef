// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifdef __WXMSW__

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdlib>

#include "platform/platform.h"

namespace platform {
namespace {

// UTF-8 to a wide string in memory of its own (the caller frees it); no
// library string type, since this runs before the program's initialisers.
wchar_t* Wide(const char* text) {
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return nullptr;
  auto* wide = static_cast<wchar_t*>(std::calloc(static_cast<size_t>(length), sizeof(wchar_t)));
  if (wide && ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, length) <= 0) {
    std::free(wide);
    return nullptr;
  }
  return wide;
}

}  // namespace

MessageAnswer AskErrorQuestion(const char* caption, const char* text) {
  wchar_t* wideCaption = Wide(caption);
  wchar_t* wideText = Wide(text);
  int answer = 0;
  if (wideCaption && wideText)
    answer = ::MessageBoxW(nullptr, wideText, wideCaption,
                           MB_ICONERROR | MB_YESNO | MB_SETFOREGROUND | MB_TOPMOST | MB_TASKMODAL);
  std::free(wideCaption);
  std::free(wideText);
  if (answer == 0) return MessageAnswer::Unavailable;
  return answer == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
}

bool OpenUrl(const char* url) {
  wchar_t* wideUrl = Wide(url);
  if (!wideUrl) return false;
  // The shell may hand the address to a COM server; it wants the thread's
  // apartment set up first.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", wideUrl, nullptr, nullptr, SW_SHOWNORMAL);
  if (SUCCEEDED(com)) ::CoUninitialize();
  std::free(wideUrl);
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform

#endif  // __WXMSW__
