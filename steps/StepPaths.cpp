/*
 * Turns a step's script value such as "%usr%\Bin\a.dll" into the paths a step works on, and
 * refuses values that would reach outside the product. CheckStepPath and DeriveStepPaths share the
 * same prefix lookup and the same escape test, so a value that passes the check also derives. Only
 * the check applies the length rule. Every derived undo copy path lies below UndoFolderOf's
 * folder, so rollback finds a copy by deriving the same value again with the same version.
 */
#include "steps/StepPaths.h"

#include <algorithm>

namespace tombal {

namespace {

constexpr std::size_t kPrefixLength = 5;
constexpr std::size_t kRelativeStart = 6;  // the character after the prefix is skipped, whatever it is
constexpr std::size_t kShortestValue = 10;

// Each known prefix pairs with the folder name used for its entries inside the undo store, and
// with a member pointer to the install folder the prefix expands to.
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
    // compare shortens the compared range to the value's own length, so a value shorter than a
    // prefix matches none.
    if (value.compare(0, kPrefixLength, subtree.prefix) == 0) return &subtree;
  }
  return nullptr;
}

std::wstring RelativePartOf(const std::wstring& value) {
  return value.size() > kRelativeStart ? value.substr(kRelativeStart) : std::wstring();
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A leading separator or a letter followed by ':' counts as absolute, so a relative part like
// "C:x" is refused as well.
bool IsAbsolute(const std::wstring& relative) {
  if (!relative.empty() && IsSeparator(relative[0])) return true;
  const bool driveLetter = relative.size() >= 2 && relative[1] == L':' &&
                           ((relative[0] >= L'A' && relative[0] <= L'Z') || (relative[0] >= L'a' && relative[0] <= L'z'));
  return driveLetter;
}

// A segment is the text between separators, and only one that is exactly ".." matches. "..a" and
// "..." pass, while "a/../b" and a trailing "\.." are caught; the empty segment after a trailing
// separator never matches.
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

// The name starts after the last separator. Within the script's relative part
// only a backslash separates ("setup.exe /quiet" keeps its parameter); the
// install folder's own separators, '/' on Linux, count too, so a name never
// reaches back into the folder.
std::size_t NameStart(const std::wstring& fullPath, std::size_t folderLength) {
  const std::size_t lastBackslash = fullPath.rfind(L'\\');
  // Example: folder "/opt/app/" plus "setup.exe /quiet" has no backslash, and the folder's last
  // '/' is at 8, so the name starts at 9 and is "setup.exe /quiet".
  const std::size_t lastFolderSeparator = fullPath.substr(0, folderLength).find_last_of(L"\\/");
  std::size_t start = 0;
  if (lastBackslash != std::wstring::npos) start = lastBackslash + 1;
  if (lastFolderSeparator != std::wstring::npos) start = std::max(start, lastFolderSeparator + 1);
  return start;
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
  const std::size_t nameStart = NameStart(derived.fullPath, (paths.*(subtree->base)).size());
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
