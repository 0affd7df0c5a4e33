#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "steps/InstallPaths.h"

namespace tombal {

// Why a step's path value is refused before the step changes anything.
enum class PathCheck { Ok, TooShort, PrefixMissing, LeavesProduct };

// A value needs at least 10 characters and a "%usr%" or "%sys%" prefix; the
// relative path behind the prefix comes from the network, so it must stay
// inside the product's folder: no ".." segment, nothing absolute.
PathCheck CheckStepPath(const std::wstring& value);

// The paths one step's value stands for.
struct StepPaths {
  std::wstring fullPath;      // base folder + relative path
  std::wstring namePart;      // after the last backslash of fullPath, never inside the install folder
  std::wstring folderPart;    // fullPath without namePart, ending with a separator
  std::wstring entryName;     // "user\" or "system\" + relative path
  std::wstring undoCopyPath;  // data folder + "Update\Undo\<version>\" + entryName
};

// Empty when the value has no known prefix or reaches outside the product.
std::optional<StepPaths> DeriveStepPaths(const InstallPaths& paths, const std::wstring& value,
                                         std::int32_t version);

// The undo store's folder of one update: data folder + "Update\Undo\<version>\".
std::wstring UndoFolderOf(const InstallPaths& paths, std::int32_t version);

}  // namespace tombal
