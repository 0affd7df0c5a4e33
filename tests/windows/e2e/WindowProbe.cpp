// Reads what the updater's window shows, from another process as a screen
// reader would: e2e_WindowProbe.exe TITLE text|label|state
//   text   the message area's text, as UTF-8, line ends as they are (CR LF)
//   state  "quit=<0|1> gauge=<0..100> client=<W>x<H> close=<0|1>": Quit enabled,
//          gauge position, client size, and whether the window offers Close
//   label  the Quit button's label, as UTF-8
// Exit code 2 when no window of that title exists, 3 when it did not answer.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

struct Controls {
  HWND edit = nullptr;
  HWND button = nullptr;
  HWND progress = nullptr;
};

BOOL CALLBACK CollectControl(HWND child, LPARAM found) {
  auto& controls = *reinterpret_cast<Controls*>(found);
  wchar_t name[64] = {};
  GetClassNameW(child, name, 64);
  if (lstrcmpiW(name, L"Edit") == 0) controls.edit = child;
  if (lstrcmpiW(name, L"Button") == 0) controls.button = child;
  if (lstrcmpiW(name, PROGRESS_CLASSW) == 0) controls.progress = child;
  return TRUE;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// Empty when the window did not answer in time (a busy machine can make it
// look hung): the caller asks again rather than take a wrong text.
std::optional<std::wstring> WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length)) return std::nullopt;
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 10000,
                           &copied))
    return std::nullopt;
  text.resize(copied);
  return text;
}

void Write(const std::string& bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 1;
  HWND frame = FindWindowW(nullptr, argv[1]);
  if (!frame) return 2;
  Controls controls;
  EnumChildWindows(frame, CollectControl, reinterpret_cast<LPARAM>(&controls));
  const std::wstring what = argv[2];
  if (what == L"text" || what == L"label") {
    const auto text = WindowText(what == L"text" ? controls.edit : controls.button);
    if (!text) return 3;
    Write(Utf8(*text));
    return 0;
  }
  if (what == L"state") {
    DWORD_PTR gauge = 0;
    SendMessageTimeoutW(controls.progress, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 10000, &gauge);
    RECT client{};
    GetClientRect(frame, &client);
    const bool offersClose = (GetClassLongPtrW(frame, GCL_STYLE) & CS_NOCLOSE) == 0;
    char line[128];
    std::snprintf(line, sizeof line, "quit=%d gauge=%d client=%ldx%ld close=%d\n",
                  IsWindowEnabled(controls.button) ? 1 : 0, static_cast<int>(gauge), client.right, client.bottom,
                  offersClose ? 1 : 0);
    Write(line);
    return 0;
  }
  return 1;
}
