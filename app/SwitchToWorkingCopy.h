#pragma once
#include <functional>
#include <string>

#include "platform/Platform.h"

namespace tombal {

enum SwitchResult { SwitchGoOn = 0, SwitchEnd = 1 };

// Shows a modal error box and returns once the user has closed it.
using ErrorBox = std::function<void(const std::wstring& text, const std::wstring& caption)>;

// Decides at start-up what this process does. Without administrator rights it
// shows the error box and ends. Started as "update.exe" it renews the working
// copy "update_.exe" beside itself, starts that and ends, because an update may
// replace update.exe while it runs. Under any other name it does the update itself.
int SwitchToWorkingCopy(Platform& platform, const ErrorBox& showError);

}  // namespace tombal
