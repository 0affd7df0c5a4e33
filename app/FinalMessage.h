#pragma once
#include "ui/MessageCatalogue.h"
#include "engine/RunUpdate.h"

namespace tombal {

// The text the worker leaves in the window when its run has ended.
inline MessageKey FinalMessage(int runResult) {
  switch (runResult) {
    case RunDone: return MsgUpdateSuccessful;
    case RunNeedsWindows7: return MsgWindows7Required;
    default: return MsgUpdateAborted;
  }
}

}  // namespace tombal
