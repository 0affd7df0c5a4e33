// Feeds arbitrary bytes as the local files the updater reads at start:
// Update\Update.ini (read, then rewritten), TOMBAL.INI and the journal an
// interrupted update leaves behind, checking what must hold for every input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/LocalConfig.h"
#include "engine/UpdateJournal.h"
#include "net/HttpDownloader.h"
#include "tests/support/MemoryPlatform.h"
#include "ui/WindowOperations.h"

namespace {

using tombal::JournalContents;
using tombal::JournalRecord;
using tombal::JournalState;
using tombal::testing::MemoryPlatform;

const std::wstring kData = L"/data/";
const std::wstring kUpdateIni = L"/data/Update/Update.ini";

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

struct NoWindow : tombal::WindowOperations {
  void AddText(const std::wstring&) override {}
  void SetProgress(int) override {}
  void EnableQuit(bool) override {}
  void ApplyLanguage() override {}
  void RequestClose() override {}
};

std::string FileBytes(MemoryPlatform& platform, const std::wstring& path) {
  return platform.Snapshot().at(path).bytes;
}

// Rewriting keeps every other line, so a second rewrite changes nothing. (A
// name with its line end, as lists give it, adds a blank line each time, as
// it always has.)
void CheckConfig(MemoryPlatform& platform) {
  tombal::LocalConfig config;
  tombal::HttpDownloader downloader;
  Require(tombal::ReadLocalConfig(platform, kData, config, downloader) == 0);
  Require(tombal::WriteLocalConfig(platform, kData, 7, L"Service update 7") == 0);
  const std::string once = FileBytes(platform, kUpdateIni);
  Require(tombal::WriteLocalConfig(platform, kData, 7, L"Service update 7") == 0);
  Require(FileBytes(platform, kUpdateIni) == once);
  NoWindow window;
  Require(tombal::ReadLanguage(platform, kData, window) == 0);
}

// The records a journal read from the input names are written back by the
// journal itself and must read back the same.
bool Rewrite(tombal::UpdateJournal& journal, const JournalRecord& record) {
  switch (record.kind) {
    case JournalRecord::Kind::UndoFolderMade: return journal.UndoFolderWillBeMade(record.value);
    case JournalRecord::Kind::UndoCopyWritten: return journal.UndoCopyWillBeWritten(record.value);
    case JournalRecord::Kind::UndoCopyDurable: return journal.UndoCopyIsDurable(record.value);
    case JournalRecord::Kind::FileAdded: return journal.FileWillBeAdded(record.value);
    case JournalRecord::Kind::FolderMade: return journal.FolderWillBeMade(record.value);
    case JournalRecord::Kind::FolderRemoved: return journal.FolderWillBeRemoved(record.value);
    default: return false;
  }
}

void CheckJournal(MemoryPlatform& platform) {
  JournalContents read;
  if (tombal::ReadJournal(platform, kData, read) != JournalState::Found) return;
  tombal::TouchedFolders(kData, read);

  tombal::UpdateJournal journal(platform, kData);
  Require(journal.Begin(read.version, read.name));
  std::vector<JournalRecord> written;
  for (const auto& record : read.records)
    if (Rewrite(journal, record)) written.push_back(record);

  JournalContents reread;
  Require(tombal::ReadJournal(platform, kData, reread) == JournalState::Found);
  Require(reread.version == read.version && reread.name == read.name);
  Require(reread.records.size() == written.size());
  for (std::size_t i = 0; i < written.size(); ++i)
    Require(reread.records[i].kind == written[i].kind && reread.records[i].value == written[i].value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryPlatform platform;
  platform.AddFolder(L"/data/Update");
  platform.AddFile(kUpdateIni, bytes);
  platform.AddFile(L"/data/TOMBAL.INI", bytes);
  platform.AddFile(L"/data/Update/Update.journal", bytes);
  CheckConfig(platform);
  CheckJournal(platform);
  return 0;
}
