#include "steps/StepPaths.h"

namespace tombal {

namespace {

constexpr std::size_t kPrefixLength = 5;
constexpr std::size_t kRelativeStart = 6;  // the character after the prefix is skipped, whatever it is
constexpr std::size_t kShortestValue = 10;

struct Subtree {
  const wchar_t* prefix;
  const wchar_t* name;
  std::wstring InstallPaths::*base;
};

const Subtree kSubtrees[] = {
    {L"%usr%", L"user\\", &InstallPaths::InstallPathData},
    {L"%sys%", L"system\\", &InstallPaths::InstallPathPrg},
};

const Subtree* SubtreeOf(const std::wstring& value) {
  for (const auto& subtree : kSubtrees) {
    if (value.compare(0, kPrefixLength, subtree.prefix) == 0) return &subtree;
  }
  return nullptr;
}

std::wstring RelativePartOf(const std::wstring& value) {
  return value.size() > kRelativeStart ? value.substr(kRelativeStart) : std::wstring();
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsAbsolute(const std::wstring& relative) {
  if (!relative.empty() && IsSeparator(relative[0])) return true;
  const bool driveLetter = relative.size() >= 2 && relative[1] == L':' &&
                           ((relative[0] >= L'A' && relative[0] <= L'Z') || (relative[0] >= L'a' && relative[0] <= L'z'));
  return driveLetter;
}

bool HasParentSegment(const std::wstring& relative) {
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = start;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    if (relative.compare(start, end - start, L"..") == 0) return true;
    start = end + 1;
  }
  return false;
}

bool LeavesProduct(const std::wstring& value) {
  const std::wstring relative = RelativePartOf(value);
  return IsAbsolute(relative) || HasParentSegment(relative);
}

}  // namespace

PathCheck CheckStepPath(const std::wstring& value) {
  if (value.size() < kShortestValue) return PathCheck::TooShort;
  if (!SubtreeOf(value)) return PathCheck::PrefixMissing;
  if (LeavesProduct(value)) return PathCheck::LeavesProduct;
  return PathCheck::Ok;
}

std::optional<StepPaths> DeriveStepPaths(const InstallPaths& paths, const std::wstring& value,
                                         std::int32_t version) {
  const Subtree* subtree = SubtreeOf(value);
  if (!subtree || LeavesProduct(value)) return std::nullopt;
  const std::wstring relative = RelativePartOf(value);
  StepPaths derived;
  derived.fullPath = paths.*(subtree->base) + relative;
  const std::size_t lastBackslash = derived.fullPath.rfind(L'\\');
  const std::size_t nameStart = lastBackslash == std::wstring::npos ? 0 : lastBackslash + 1;
  derived.namePart = derived.fullPath.substr(nameStart);
  derived.folderPart = derived.fullPath.substr(0, nameStart);
  derived.entryName = subtree->name + relative;
  derived.undoCopyPath = UndoFolderOf(paths, version) + derived.entryName;
  return derived;
}

std::wstring UndoFolderOf(const InstallPaths& paths, std::int32_t version) {
  return paths.InstallPathData + L"Update\\Undo\\" + std::to_wstring(version) + L"\\";
}

}  // namespace tombal
