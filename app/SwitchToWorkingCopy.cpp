#include "app/SwitchToWorkingCopy.h"

#include "ui/MessageCatalogue.h"
#include "platform/CopyFileBytes.h"

namespace tombal {

namespace {

const std::wstring kLauncherName = L"update.exe";
const std::wstring kWorkingCopyName = L"update_.exe";

// A working copy that has just asked for this restart needs the time to end
// and let go of its file before it is overwritten.
constexpr int kWaitBeforeCopy = 3000;
constexpr int kWaitBeforeStart = 2000;

}  // namespace

int SwitchToWorkingCopy(Platform& platform, const ErrorBox& showError) {
  const std::wstring path = platform.ExecutablePath();
  if (!platform.IsUserAnAdmin()) {
    showError(Msg(MsgAdminRightsMissing), Msg(MsgAttention));
    return SwitchEnd;
  }
  if (!path.ends_with(kLauncherName)) return SwitchGoOn;

  platform.Sleep(kWaitBeforeCopy);
  const std::wstring workingCopy = path.substr(0, path.size() - kLauncherName.size()) + kWorkingCopyName;
  // A failed copy is not reported: an older working copy, if any, is started all the same.
  CopyFileBytes(platform, path, workingCopy);
  platform.Sleep(kWaitBeforeStart);
  platform.StartProgram(workingCopy, L"", ProgramWait::No);
  return SwitchEnd;
}

}  // namespace tombal
