#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "log/UpdateLog.h"
#include "tests/support/FakePlatform.h"

namespace tombal::testing {

// An update log with a fixed clock; Body() is everything written after the header.
class LogFile {
 public:
  explicit LogFile(const std::string& path);
  UpdateLog& log() { return log_; }
  std::string Body();  // closes the log

 private:
  std::string path_;
  UpdateLog log_;
  std::size_t headerSize_ = 0;
};

// FakePlatform with the few faults the step tests need beyond FailOn.
class StepPlatform : public FakePlatform {
 public:
  // The path opens `successes` times, then never again: the file turns
  // unreadable between the existence test and the copy.
  void FailReadingAfter(const std::wstring& path, int successes) { readsBeforeFailure_[path] = successes; }
  // Writing the path runs into a full disk.
  void FillDiskWhenWriting(const std::wstring& path) { fullDiskTarget_ = path; }
  // Called after each recorded wait, with the number of waits so far.
  std::function<void(std::size_t)> afterWait;

  void Sleep(int milliseconds) override;
  std::unique_ptr<InputFile> OpenForReading(const std::wstring& path) override;
  std::unique_ptr<OutputFile> CreateForWriting(const std::wstring& path, OutputFile::Kind kind) override;

 private:
  std::map<std::wstring, int> readsBeforeFailure_;
  std::wstring fullDiskTarget_;
};

std::string ShellQuoted(const std::string& text);

// Runs a command through the shell and fails the test when it fails.
void RunCommand(const std::string& command);

// Writes the file, creating its folders, and gives it the mode.
void PutFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
void PutFolder(const std::string& path);

// Replaces every "{name}" of the template by its value.
std::string Fill(std::string text, const std::map<std::string, std::string>& values);

std::string Repeated(const std::string& text, int times);
std::vector<int> Waits(int count, int milliseconds = 125);

// Every file and folder below root with its type, permission bits and bytes;
// the folder `skip` (relative to root, "/..." form) is left out.
std::map<std::string, std::string> SnapshotTree(const std::string& root, const std::string& skip = "");

}  // namespace tombal::testing
