#pragma once
#include <string>
#include <vector>

#include "ui/WindowOperations.h"

namespace tombal::testing {

// Keeps every window operation in order, so a test can compare transcripts.
class WindowRecorder : public WindowOperations {
 public:
  void AddText(const std::wstring& text) override {
    texts.push_back(text);
    calls.push_back(L"AddText:" + text);
  }
  void SetProgress(int value) override {
    progress.push_back(value);
    calls.push_back(L"SetProgress:" + std::to_wstring(value));
  }
  void EnableQuit(bool enable) override { calls.push_back(enable ? L"EnableQuit:1" : L"EnableQuit:0"); }
  void ApplyLanguage() override { calls.push_back(L"ApplyLanguage"); }
  void RequestClose() override { calls.push_back(L"RequestClose"); }

  // Every AddText joined: what the message area shows.
  std::wstring Transcript() const {
    std::wstring all;
    for (const auto& text : texts) all += text;
    return all;
  }

  std::vector<std::wstring> texts;
  std::vector<int> progress;
  std::vector<std::wstring> calls;
};

}  // namespace tombal::testing
