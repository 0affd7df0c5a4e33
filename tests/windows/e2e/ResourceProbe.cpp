// Reads an exe's resources with the system's own calls: e2e_ResourceProbe.exe FILE
// prints the version resource's strings and fixed file version as NAME=VALUE
// lines, then "Manifest:" and the application manifest as it is stored.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// WriteFile sends the bytes unchanged, so CR LF inside manifests and values reaches the caller
// exactly as stored.
void Write(const std::string& bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string Utf8(const wchar_t* text) {
  // With length -1 the size includes the terminating NUL, which pop_back then removes from the
  // result.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.pop_back();
  return bytes;
}

// Returns false only when the file has no readable version block. Missing strings or a missing
// fixed part do not count as failure.
bool WriteVersionResource(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  if (size == 0) return false;
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(file, 0, size, data.data())) return false;
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
                              L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
    void* value = nullptr;
    UINT length = 0;
    // Only the string table under 040904B0 is looked up, so strings stored under any other
    // language block are not printed.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    // Names that are absent or have an empty value print no line at all.
    if (VerQueryValueW(data.data(), path.c_str(), &value, &length) && length > 0) {
      Write(Utf8(name) + "=" + Utf8(static_cast<wchar_t*>(value)) + "\n");
    }
  }
  void* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", &fixed, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* info = static_cast<VS_FIXEDFILEINFO*>(fixed);
    char line[96];
    std::snprintf(line, sizeof line, "Fixed=%u.%u.%u.%u\n", unsigned{HIWORD(info->dwFileVersionMS)},
                  unsigned{LOWORD(info->dwFileVersionMS)}, unsigned{HIWORD(info->dwFileVersionLS)},
                  unsigned{LOWORD(info->dwFileVersionLS)});
    Write(line);
  }
  return true;
}

bool WriteManifest(const wchar_t* file) {
  // Loading as a data file and image resource maps the file for resource lookup without running
  // its code.
  HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return false;
  // Resource type 24 with id 1 is the application manifest that Windows reads at process creation.
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  if (loaded) {
    Write("Manifest:\n");
    Write(std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, resource)));
  }
  FreeLibrary(module);
  return loaded != nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 1;
  const bool version = WriteVersionResource(argv[1]);
  // Both parts run even when the first fails, so the output holds whatever each one found.
  const bool manifest = WriteManifest(argv[1]);
  return version && manifest ? 0 : 3;
}
