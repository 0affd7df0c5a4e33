/*
 * Turns a tag token list into update steps with a three-state machine: a command tag starts a
 * step, a file or folder tag names its object, and the next text token is its value and completes
 * the step. Parsing stops at the first error, and the steps completed before it are still returned
 * with the error code.
 */
#include "formats/UpdateScript.h"

#include <array>
#include <cstddef>

namespace tombal {

namespace {

enum class ScriptState { WaitingForCommand, WaitingForObject, WaitingForValue };

// Tested in this order; the first match decides.
constexpr std::array<const wchar_t*, 6> kCommands = {L"restart_update", L"execute", L"replace",
                                                     L"add",            L"remove",  L"version"};

class ScriptParser {
 public:
  explicit ScriptParser(const TagTokens& tokens) : tokens_(tokens) {}

  UpdateScript Run() {
    // The loop stops as soon as resultCode leaves ScriptOk; index_ is a member because IsTagName
    // looks one token back.
    for (index_ = 0; index_ < tokens_.size() && script_.resultCode == ScriptOk; ++index_) {
      token_ = tokens_[index_];
      switch (state_) {
        case ScriptState::WaitingForCommand: WaitForCommand(); break;
        case ScriptState::WaitingForObject: WaitForObject(); break;
        case ScriptState::WaitingForValue: WaitForValue(); break;
      }
    }
    return std::move(script_);  // an unfinished step is dropped
  }

 private:
  const std::wstring& Token() const { return token_; }
  bool IsTagName() const { return index_ > 0 && tokens_[index_ - 1] == L"<"; }

  void WaitForCommand() {
    if (!IsTagName()) return;
    for (const wchar_t* command : kCommands) {
      if (Token() != command) continue;
      step_.command = command;
      // restart_update takes neither object nor value, so it is complete at once and the parser
      // goes on waiting for a command.
      if (Token() == L"restart_update") {
        AppendStep();
        step_ = UpdateStep{};
      } else if (Token() == L"version") {
        state_ = ScriptState::WaitingForValue;
      } else {
        state_ = ScriptState::WaitingForObject;
      }
      return;
    }
  }

  void WaitForObject() {
    if (Token().size() >= 2 && Token().starts_with(L"</")) {
      // A closing tag, whether of the object or of the command, ends the command and clears the
      // half-built step.
      step_ = UpdateStep{};
      state_ = ScriptState::WaitingForCommand;
    } else if ((Token() == L"file" || Token() == L"folder") && IsTagName()) {
      step_.objectType = Token();
      state_ = ScriptState::WaitingForValue;
    }
  }

  // The command and object type stay, so that only the next closing tag
  // ends the command and further objects inside it are ignored.
  void WaitForValue() {
    // An opening or closing tag came where text was expected: for "<", "remove", "<", "file", "</"
    // the final "</" gives 15.
    if (Token().starts_with(L'<')) {
      script_.resultCode = TagValueMissing;
      return;
    }
    step_.value = Token();
    AppendStep();
    state_ = ScriptState::WaitingForObject;
  }

  void AppendStep() { script_.steps.push_back(step_); }

  const TagTokens& tokens_;
  std::size_t index_ = 0;
  std::wstring token_;  // the token at index_, widened once
  ScriptState state_ = ScriptState::WaitingForCommand;
  UpdateStep step_;
  UpdateScript script_;
};

}  // namespace

UpdateScript ParseUpdateScript(const TagTokens& tokens) { return ScriptParser(tokens).Run(); }

}  // namespace tombal
