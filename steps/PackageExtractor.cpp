#include "steps/PackageExtractor.h"

#include <array>
#include <optional>

#include "steps/PackageEntryName.h"
#include "steps/ZipDirectoryCache.h"
#include "steps/ZipEntryReader.h"
#include "steps/ZipFormat.h"

namespace tombal {

namespace {

constexpr int kOpenAttempts = 15;
constexpr int kCreateAttempts = 16;
constexpr int kRetryWaitMs = 125;
constexpr std::size_t kCopyBufferSize = 64 * 1024;
constexpr unsigned kFileTypeMask = 0170000;
constexpr unsigned kRegularFile = 0100000;
// No set-id bits from a downloaded package, and no write permission for group or others.
constexpr unsigned kPermissionBits = 0755;

// One entry opened for reading; the reader reads from the package.
struct OpenedEntry {
  std::unique_ptr<InputFile> package;
  std::unique_ptr<ZipEntryReader> reader;
  std::optional<unsigned> unixMode;
};

// An entry's permission bits count only for a regular file made on Unix
// with some permission at all. A symbolic link (zip -y) stores its target as
// data: it is taken out as a plain file with the mode a non-Unix entry gets,
// so a package never creates a link.
std::optional<unsigned> UnixModeOf(const ZipEntry& entry) {
  const unsigned unixMode = entry.externalAttributes >> 16;
  const bool regularUnixFile = entry.versionMadeBy >> 8 == zip::kMadeByUnix && (unixMode & kFileTypeMask) == kRegularFile;
  if (!regularUnixFile || (unixMode & kPermissionBits) == 0) return std::nullopt;
  return unixMode & kPermissionBits;
}

std::optional<OpenedEntry> OpenEntry(Platform& platform, const std::wstring& packagePath, const std::string& name) {
  // Every extraction of an update comes from the same package.
  static ZipDirectoryCache directories;
  OpenedEntry opened{platform.OpenForReading(packagePath), nullptr, std::nullopt};
  if (!opened.package) return std::nullopt;
  const std::shared_ptr<const ZipDirectory> directory = directories.Read(packagePath, *opened.package);
  const ZipEntry* entry = directory ? directory->Find(name) : nullptr;
  if (!entry) return std::nullopt;
  opened.reader = ZipEntryReader::Open(*opened.package, *entry);
  if (!opened.reader) return std::nullopt;
  opened.unixMode = UnixModeOf(*entry);
  return opened;
}

// True only when the whole entry arrived intact and the target was written completely.
bool CopyEntry(ZipEntryReader& entry, OutputFile& target) {
  std::array<char, kCopyBufferSize> buffer;
  while (const std::size_t got = entry.Read(buffer.data(), buffer.size())) {
    if (!target.Write(buffer.data(), got)) return false;
  }
  return entry.Intact() && target.Commit();
}

}  // namespace

int ExtractFromPackage(Platform& platform, UpdateLog& log, const std::wstring& packagePath,
                       const std::wstring& entryName, const std::wstring& targetPath) {
  const std::string name = PackageEntryName(entryName);
  int failures = 0;
  auto retry = [&] {
    platform.Sleep(kRetryWaitMs);
    log.WriteLog(L"Retry extractZippedFile\r\n");
  };
  for (;;) {
    std::optional<OpenedEntry> entry = OpenEntry(platform, packagePath, name);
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
    if (entry->unixMode) target->SetMode(*entry->unixMode);
    return CopyEntry(*entry->reader, *target) ? ExtractOk : ExtractTargetNotWritten;
  }
}

}  // namespace tombal
