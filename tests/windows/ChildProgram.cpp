// A small program for the platform tests to start and wait for. Arguments:
// a marker file, then milliseconds to wait before it writes every further
// argument, one a line, into the marker file (UTF-8).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  std::FILE* marker = _wfopen(argv[1], L"wb");
  if (!marker) return 3;
  for (int i = 3; i < argc; ++i) {
    char line[1024];
    int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, line, sizeof line, nullptr, nullptr);
    if (length > 0) std::fprintf(marker, "%s\n", line);
  }
  std::fclose(marker);
  return 0;
}
