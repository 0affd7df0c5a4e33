#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/TagReader.h"

namespace tombal {

struct UpdateStep {
  std::wstring command;     // add, replace, remove, execute, restart_update, version
  std::wstring objectType;  // file, folder, or empty
  std::wstring value;
};

enum ScriptResult { ScriptOk = 0, TagValueMissing = 15 };

struct UpdateScript {
  std::vector<UpdateStep> steps;
  std::int32_t resultCode = ScriptOk;
};

UpdateScript ParseUpdateScript(const TagTokens& tokens);

}  // namespace tombal
