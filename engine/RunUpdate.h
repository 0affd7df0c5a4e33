#pragma once
#include "ui/WindowOperations.h"
#include "platform/Platform.h"
#include "engine/UpdateKeys.h"

namespace tombal {

enum RunResult { RunDone = 0, RunAborted = 1, RunNeedsWindows7 = 4 };

// The worker's whole update run, from finding the product to the last update.
// With keys required, the version list must carry a valid signature and each
// package must match the SHA-256 the list gives for it.
int RunUpdate(Platform& platform, WindowOperations* window, const UpdateKeys& keys);

}  // namespace tombal
