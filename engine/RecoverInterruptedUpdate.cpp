/*
 * Before a new update starts, looks for the journal of an attempt that was cut short. When the
 * journal parses, undoes that attempt under a recovery log named after its version. The window is
 * told whether the recovery worked.
 */
#include "engine/JournalRecovery.h"
#include "engine/UpdateRun.h"
#include "ui/MessageCatalogue.h"

namespace tombal {

int UpdateRun::RecoverInterruptedUpdate() {
  const std::wstring& data = paths_.InstallPathData;
  JournalContents contents;
  const JournalState state = ReadJournal(platform_, data, contents);
  if (state == JournalState::Absent) return 0;
  window_.AddText(Msg(MsgInterruptedUpdate));
  bool recovered = false;
  // An unreadable journal is reported as failed, and no recovery is tried.
  if (state == JournalState::Found) {
    // A log of its own, so the interrupted attempt's log is kept.
    platform_.MakeFolder(data + L"Update\\Logs");
    log_.OpenLog(data + L"Update\\Logs\\" + std::to_wstring(contents.version) + L"-recovery.txt", contents.name,
                 osVersion_.major, osVersion_.minor);
    recovered = JournalRecovery(platform_, data, log_).Recover(contents);
    log_.CloseLog();
  }
  window_.AddText(Msg(recovered ? MsgOk : MsgFailed));
  return recovered ? 0 : 1;
}

}  // namespace tombal
