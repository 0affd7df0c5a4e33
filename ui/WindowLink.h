#pragma once
#include "ui/WindowOperations.h"

namespace tombal {

// The run's way to its window: does nothing until a window is attached, so
// every stage can report without asking whether there is one.
class WindowLink : public WindowOperations {
 public:
  void Attach(WindowOperations* window) { window_ = window; }
  void AddText(const std::wstring& text) override {
    if (window_) window_->AddText(text);
  }
  void SetProgress(int value) override {
    if (window_) window_->SetProgress(value);
  }
  void EnableQuit(bool enable) override {
    if (window_) window_->EnableQuit(enable);
  }
  void ApplyLanguage() override {
    if (window_) window_->ApplyLanguage();
  }
  void RequestClose() override {
    if (window_) window_->RequestClose();
  }

 private:
  WindowOperations* window_ = nullptr;
};

}  // namespace tombal
