#include "steps/PackageExtractor.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/zipstrm.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/OsPath.h"
#include "platform/TextConversion.h"

namespace tombal {

namespace {

constexpr int kOpenAttempts = 15;
constexpr int kCreateAttempts = 16;
constexpr int kRetryWaitMs = 125;
constexpr std::size_t kCopyBufferSize = 64 * 1024;
constexpr unsigned kPermissionBits = 0777;  // never set-id bits from a downloaded package

// The package part of a location, percent-encoded, so that '#', '%', blanks
// and non-ASCII letters in the package's path keep their meaning.
wxString PackageLocation(const std::wstring& packagePath) {
  return wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(ToOsPath(packagePath))));
}

// The entry name the archive handler matched, as it reports it in the
// opened file's location ("...#zip:" + name).
wxString MatchedEntryName(const wxFSFile& entry) { return entry.GetLocation().AfterLast('#').AfterFirst(':'); }

// The archive handler's stream does not expose its entry, so the entry's
// permission bits are looked up by name in the package's directory. Entries
// made elsewhere than on Unix, and Unix entries without permission bits,
// have none.
std::optional<unsigned> UnixModeOfEntry(const wxString& packageLocation, const wxString& entryName) {
  wxFileSystem fileSystem;
  std::unique_ptr<wxFSFile> package(fileSystem.OpenFile(packageLocation, wxFS_READ | wxFS_SEEKABLE));
  if (!package) return std::nullopt;
  wxZipInputStream zip(*package->GetStream());
  while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
    if (entry->GetName(wxPATH_UNIX) != entryName) continue;
    const unsigned mode = (entry->GetExternalAttributes() >> 16) & kPermissionBits;
    if (!entry->IsMadeByUnix() || mode == 0) return std::nullopt;
    return mode;
  }
  return std::nullopt;
}

// True only when the whole entry arrived intact (the ZIP stream checks the
// length and checksum at its end) and the target was written completely.
bool CopyEntry(wxInputStream& entry, OutputFile& target) {
  std::vector<char> buffer(kCopyBufferSize);
  do {
    entry.Read(buffer.data(), buffer.size());
    if (entry.LastRead() > 0 && !target.Write(buffer.data(), entry.LastRead())) return false;
  } while (entry.IsOk());
  return entry.GetLastError() == wxSTREAM_EOF && target.Commit();
}

}  // namespace

void RegisterArchiveHandler() {
  static const bool registered = [] {
    // Without wx's start-up modules (the engine run headless) there is no
    // handler for "file:" locations yet.
    if (!wxFileSystem::HasHandlerForPath(wxS("file:/"))) wxFileSystem::AddHandler(new wxLocalFSHandler);
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    return true;
  }();
  (void)registered;
}

int ExtractFromPackage(Platform& platform, UpdateLog& log, const std::wstring& packagePath,
                       const std::wstring& entryName, const std::wstring& targetPath) {
  // Damaged packages are reported through the result; wx must not pop up its own messages.
  wxLogNull noToolkitMessages;
  const wxString packageLocation = PackageLocation(packagePath);
  const wxString location = packageLocation + wxS("#zip:") + wxString(entryName);
  int failures = 0;
  auto retry = [&] {
    platform.Sleep(kRetryWaitMs);
    log.WriteLog(L"Retry extractZippedFile\r\n");
  };
  for (;;) {
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> entry(fileSystem.OpenFile(location, wxFS_READ));
    if (!entry) {
      if (++failures >= kOpenAttempts) return ExtractEntryUnreadable;
      retry();
      continue;
    }
    auto target = platform.CreateForWriting(targetPath, OutputFile::Kind::ReplaceWhenComplete);
    if (!target) {
      entry.reset();
      if (++failures >= kCreateAttempts) return ExtractTargetNotWritten;
      retry();
      continue;
    }
    if (auto mode = UnixModeOfEntry(packageLocation, MatchedEntryName(*entry))) target->SetMode(*mode);
    return CopyEntry(*entry->GetStream(), *target) ? ExtractOk : ExtractTargetNotWritten;
  }
}

}  // namespace tombal
