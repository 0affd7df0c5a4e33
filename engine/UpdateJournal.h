#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "steps/ChangeRecorder.h"

namespace tombal {

// One thing an update attempt was about to do, in the order it was recorded.
struct JournalRecord {
  enum class Kind {
    Step,             // value: the step's number, counted from 1
    UndoFolderMade,   // a folder of the undo store
    UndoCopyWritten,  // an undo copy, from now on the attempt's own
    UndoCopyDurable,  // value: the target whose copy is the last UndoCopyWritten
    FileAdded,
    FolderMade,
    FolderRemoved,
    ConfigSaved,    // value: Update.ini as it was, one character per byte
    ConfigWritten,  // the new Update.ini is durable: the update is complete
  };
  Kind kind;
  std::wstring value;
};

struct JournalContents {
  std::int32_t version = 0;
  std::wstring name;
  std::vector<JournalRecord> records;
};

enum class JournalState { Absent, Unreadable, Found };

// data folder + "Update\Update.journal"
std::wstring JournalPath(const std::wstring& dataFolder);

// A record cut short by a crash (no line end yet) is ignored: the change it
// announced was not begun.
JournalState ReadJournal(Platform& platform, const std::wstring& dataFolder, JournalContents& contents);

// The folders in which the recorded changes were made, the Update folder
// among them: where a crash may have left temporary files, and what has to
// be synced before the journal may go.
std::set<std::wstring> TouchedFolders(const std::wstring& dataFolder, const JournalContents& contents);

// The journal of the update being installed, Update\Update.journal below the
// data folder. Each record is on disk before the change it announces begins.
class UpdateJournal : public ChangeRecorder {
 public:
  UpdateJournal(Platform& platform, const std::wstring& dataFolder) : platform_(platform), dataFolder_(dataFolder) {}

  bool Begin(std::int32_t version, const std::wstring& name);
  bool StepStarts(std::size_t number);
  // Keeps Update.ini's present bytes, so an interrupted write can be undone.
  bool ConfigWillBeWritten();
  bool ConfigWritten() { return Append({JournalRecord::Kind::ConfigWritten, L""}); }
  // Makes every recorded change durable, then removes the journal.
  bool Finish();

  bool UndoFolderWillBeMade(const std::wstring& folder) override;
  bool UndoCopyWillBeWritten(const std::wstring& undoCopy) override;
  bool UndoCopyIsDurable(const std::wstring& target) override;
  bool FileWillBeAdded(const std::wstring& target) override;
  bool FolderWillBeMade(const std::wstring& folder) override;
  bool FolderWillBeRemoved(const std::wstring& folder) override;

 private:
  bool Append(const JournalRecord& record);

  Platform& platform_;
  const std::wstring& dataFolder_;
  JournalContents contents_;
};

// Removes the journal and makes the removal durable.
bool RemoveJournal(Platform& platform, const std::wstring& dataFolder);

// The folder part of a path, with its separator ('\' or, on Linux, '/').
std::wstring ParentFolder(const std::wstring& path);

}  // namespace tombal
