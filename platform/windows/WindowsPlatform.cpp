/*
 * Implements the Platform operations on Windows with Win32, shell and C runtime calls, passing
 * each path string on unchanged. Most methods turn one system call's result into a bool, optional
 * or enum. StartProgram and WaitForProgram share the process handle: the first leaves it open and
 * the second closes it. CountsAsWindows7OrLater decides the version flag that QuerySystemVersion
 * reports.
 */
#include "platform/windows/WindowsPlatform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <direct.h>
#include <io.h>

#include <cerrno>

// <windows.h> names DeleteFileW "DeleteFile" by a macro, which would rename
// the member below.
#undef DeleteFile

#include "platform/windows/WindowsRegistry.h"

namespace tombal {

bool CountsAsWindows7OrLater(std::uint32_t major, std::uint32_t minor, std::uint32_t servicePack) {
  // Examples: 6.1 with pack 0 gives false and 6.1 with pack 1 gives true. 6.2 or 10.0 gives true
  // with any pack, and 6.0 gives false whatever its pack.
  return major > 6 || (major == 6 && minor > 1) || (major == 6 && minor == 1 && servicePack >= 1);
}

std::wstring WindowsPlatform::ExecutablePath() {
  wchar_t buffer[260] = {};
  const DWORD length = GetModuleFileNameW(nullptr, buffer, 260);
  // GetModuleFileNameW returns the count of characters it wrote, so the string is built from that
  // length.
  return std::wstring(buffer, length);
}

bool WindowsPlatform::IsUserAnAdmin() { return ::IsUserAnAdmin() != FALSE; }

void WindowsPlatform::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

// The manifest declares Windows 7 to 11, so the answer is the true version.
SystemVersion WindowsPlatform::QuerySystemVersion() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  SystemVersion version;
  // On failure the default SystemVersion is returned unchanged.
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return version;
  version.major = info.dwMajorVersion;
  version.minor = info.dwMinorVersion;
  version.isWindows7OrLater = CountsAsWindows7OrLater(version.major, version.minor, info.wServicePackMajor);
  return version;
}

StartedProgram WindowsPlatform::StartProgram(const std::wstring& path, const std::wstring& parameters,
                                             ProgramWait wait) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // ShellExecuteExW fills hProcess only with SEE_MASK_NOCLOSEPROCESS. Without it the handle stays
  // null, processId stays unset and WaitForProgram returns at once.
  info.fMask = wait == ProgramWait::Yes ? SEE_MASK_NOCLOSEPROCESS : 0;
  info.lpVerb = L"";
  info.lpFile = path.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOW;
  StartedProgram program;
  program.started = ShellExecuteExW(&info) != FALSE;
  // hInstApp holds a value above 32 on success and an error code otherwise; StepExecutor writes it
  // to the log.
  program.instanceCode = static_cast<int>(reinterpret_cast<INT_PTR>(info.hInstApp));
  program.processHandle = info.hProcess;
  if (info.hProcess) program.processId = static_cast<int>(GetProcessId(info.hProcess));
  return program;
}

void WindowsPlatform::WaitForProgram(const StartedProgram& program) {
  if (!program.processHandle) return;
  WaitForSingleObject(program.processHandle, INFINITE);
  // The handle that StartProgram left open is closed here, once the process has ended.
  CloseHandle(program.processHandle);
}

bool WindowsPlatform::ReadRegistryValue(const std::wstring& key, const std::wstring& name, std::wstring& value,
                                        std::size_t bufferChars) {
  return ReadRegistryString(key, name, value, bufferChars);
}

std::unique_ptr<InputFile> WindowsPlatform::OpenForReading(const std::wstring& path) {
  return InputFile::Open(path);
}

std::unique_ptr<OutputFile> WindowsPlatform::CreateForWriting(const std::wstring& path, OutputFile::Kind kind) {
  return OutputFile::Create(path, kind);
}

// Mode 0 tests whether the path exists, not whether it can be accessed.
bool WindowsPlatform::PathExists(const std::wstring& path) { return _waccess(path.c_str(), 0) == 0; }

bool WindowsPlatform::PathFound(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  // FindFirstFileW also matches a name given with wildcards, so this tells whether anything
  // matches the path.
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

MakeFolderResult WindowsPlatform::MakeFolder(const std::wstring& path) {
  if (_wmkdir(path.c_str()) == 0) return MakeFolderResult::Created;
  // errno separates an existing path from other failures, and the caller decides whether an
  // existing folder counts.
  return errno == EEXIST ? MakeFolderResult::AlreadyExists : MakeFolderResult::Failed;
}

bool WindowsPlatform::RemoveFolder(const std::wstring& path) { return _wrmdir(path.c_str()) == 0; }

bool WindowsPlatform::DeleteFile(const std::wstring& path) { return DeleteFileW(path.c_str()) != FALSE; }

bool WindowsPlatform::RenameFile(const std::wstring& from, const std::wstring& to) {
  // An existing target is replaced, and the call returns only once the move has been flushed to
  // disk.
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

// The bytes left to this user, quotas included.
std::optional<std::uint64_t> WindowsPlatform::FreeSpace(const std::wstring& folder) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

// MoveFileExW with MOVEFILE_WRITE_THROUGH already makes a rename durable, and
// Windows offers no sync of a folder's entries: the folder only has to exist.
bool WindowsPlatform::SyncFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<FolderEntry> WindowsPlatform::ListFolder(const std::wstring& path) {
  std::vector<FolderEntry> entries;
  // For example, "C:\a" is searched as "C:\a\*", while "C:\a\" keeps its own separator and becomes
  // "C:\a\*".
  const bool separated = !path.empty() && (path.back() == L'\\' || path.back() == L'/');
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + (separated ? L"*" : L"\\*")).c_str(), &found);
  // A missing or unreadable folder gives an empty list, the same as an empty folder.
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = found.cFileName;
    // The entries for the folder itself and for its parent are skipped.
    if (name == L"." || name == L"..") continue;
    // A junction or link is never walked into as a folder.
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    entries.push_back({name, isFolder});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

}  // namespace tombal
