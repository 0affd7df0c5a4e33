/*
 * Helpers for the step tests: an update log with a fixed clock whose body excludes the header, a
 * platform fake with two more faults, and file, shell and text utilities. LogFile opens its log on
 * construction and measures the header at once, so Body can later return only what the code under
 * test wrote. StepPlatform layers its faults over FakePlatform, whose own faults and recordings
 * still apply. SnapshotTree turns a folder into a sorted map of relative paths, so two trees
 * compare with a single equality.
 */
#include "tests/steps/StepTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/TextConversion.h"
#include "tests/support/FixedClock.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {

// The header is measured right after OpenLog so that Body can cut exactly those bytes off.
LogFile::LogFile(const std::string& path) : path_(path), log_(FixedLogTime) {
  log_.OpenLog(FromUtf8(path), L"Update 12", 6, 1);
  headerSize_ = ReadFileBytes(path).size();
}

std::string LogFile::Body() {
  // The log is closed before the file is read, so all it wrote is in the file; it is not reopened
  // afterwards.
  log_.CloseLog();
  return ReadFileBytes(path_).substr(headerSize_);
}

// The base class records the wait first, so afterWait gets the count including this one, e.g. 3 on
// the third sleep.
void StepPlatform::Sleep(int milliseconds) {
  FakePlatform::Sleep(milliseconds);
  if (afterWait) afterWait(waits.size());
}

std::unique_ptr<InputFile> StepPlatform::OpenForReading(const std::wstring& path) {
  auto limited = readsBeforeFailure_.find(path);
  // The count is checked before it is decremented: with 2 successes the first two opens see 2 and
  // 1 and pass, and the third sees 0 and gets nullptr. Paths without a limit go on to the base
  // class, where FailOn faults still apply.
  if (limited != readsBeforeFailure_.end() && limited->second-- <= 0) return nullptr;
  return FakePlatform::OpenForReading(path);
}

std::unique_ptr<OutputFile> StepPlatform::CreateForWriting(const std::wstring& path, OutputFile::Kind kind) {
  // /dev/full opens normally, but every write to it fails for lack of space; only an exact path
  // match is redirected, and an empty target disables this.
  if (!fullDiskTarget_.empty() && path == fullDiskTarget_) return OutputFile::Create("/dev/full", OutputFile::Kind::Direct);
  return FakePlatform::CreateForWriting(path, kind);
}

// Each single quote becomes '\'' (close, escaped quote, reopen), e.g. it's → 'it'\''s', so the
// shell passes any text unchanged.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A fatal assertion inside a void helper only leaves the helper, so the calling test keeps running
// after a failed command.
void RunCommand(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

void PutFile(const std::string& path, const std::string& bytes, unsigned mode) {
  // Missing parent folders are created first, so callers can write deep paths into an empty tree.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFileBytes(path, bytes);
  // The permission bits are replaced by mode, not added to what the file had.
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
}

void PutFolder(const std::string& path) { std::filesystem::create_directories(path); }

// Keys are replaced in map order, and each search resumes after the inserted value, so a value
// that contains its own key is not replaced again.
std::string Fill(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    const std::string key = "{" + name + "}";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// For example, Waits(14) gives fourteen waits of 125 ms, the expected record of retries.
std::vector<int> Waits(int count, int milliseconds) {
  return std::vector<int>(static_cast<std::size_t>(count), milliseconds);
}

// Relative paths start with "/" when root has no trailing slash, e.g. ".../data/Update" →
// "/Update". The skipped folder is left out together with everything below it, and modes are
// written in decimal.
std::map<std::string, std::string> SnapshotTree(const std::string& root, const std::string& skip) {
  std::map<std::string, std::string> tree;
  for (auto item = std::filesystem::recursive_directory_iterator(root); item != std::filesystem::end(item); ++item) {
    const std::string path = item->path().string();
    const std::string relative = path.substr(root.size());
    if (!skip.empty() && relative == skip) {
      item.disable_recursion_pending();
      continue;
    }
    const std::string mode = std::to_string(FileMode(path));
    tree[relative] = item->is_directory() ? "folder " + mode : "file " + mode + " " + ReadFileBytes(path);
  }
  return tree;
}

}  // namespace tombal::testing
