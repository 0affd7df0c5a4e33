#pragma once
#include <string>

namespace tombal {

// The five things the update run may do to the window. Each is synchronous:
// it returns once the control has changed, or at once without effect when the
// window is already gone.
class WindowOperations {
 public:
  virtual ~WindowOperations() = default;
  virtual void AddText(const std::wstring& text) = 0;
  virtual void SetProgress(int value) = 0;
  virtual void EnableQuit(bool enable) = 0;
  virtual void ApplyLanguage() = 0;
  virtual void RequestClose() = 0;
};

}  // namespace tombal
