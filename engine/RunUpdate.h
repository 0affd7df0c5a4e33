#pragma once
#include "ui/WindowOperations.h"
#include "platform/Platform.h"

namespace tombal {

enum RunResult { RunDone = 0, RunAborted = 1, RunNeedsWindows7 = 4 };

// The worker's whole update run, from finding the product to the last update.
int RunUpdate(Platform& platform, WindowOperations* window);

}  // namespace tombal
