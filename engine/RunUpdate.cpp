#include "engine/RunUpdate.h"

#include "app/MessageCatalogue.h"
#include "engine/InstallPaths.h"

namespace tombal {

int RunUpdate(Platform& platform, WindowOperations* window) {
  InstallPaths paths;
  if (ReadInstallPaths(platform, paths) != 0) {
    if (window) window->AddText(Msg(MsgErrRegistry));
    return RunAborted;
  }
  if (window) window->AddText(Msg(MsgProgramVersion));
  return RunDone;
}

}  // namespace tombal
