// The setup program of a test update: writes the arguments it was given, one
// a line, into setup.log beside itself, then takes half a second to end.
#include <windows.h>
#include <shellapi.h>

#include <string>

int wmain() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring log = self;
  log.erase(log.find_last_of(L'\\') + 1);
  log += L"setup.log";
  std::string lines;
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();
    lines += bytes + "\n";
  }
  HANDLE file = CreateFileW(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
  CloseHandle(file);
  Sleep(500);
  return 0;
}
