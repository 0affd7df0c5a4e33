#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/FileStreams.h"
#include "platform/Platform.h"

namespace tombal {

// The log file of one update: a nine-line header, then the texts exactly as
// written, in ISO 8859-1 with CR LF line ends. It never reports a failure to
// its callers and never stops an update.
class UpdateLog {
 public:
  using Clock = std::function<std::tm()>;  // local broken-down time
  UpdateLog();
  explicit UpdateLog(Clock clock);
  // Files are created through the platform from now on, not directly.
  void UseFilesOf(Platform& platform) { platform_ = &platform; }

  // Closes any previous file, replaces the file at path and writes the header.
  int OpenLog(const std::wstring& path, const std::wstring& updateName, std::uint32_t major, std::uint32_t minor);
  // 1 when no log was ever opened; texts after CloseLog are dropped with 0.
  int WriteLog(const std::wstring& text);
  int CloseLog();

 private:
  void Append(const std::wstring& text);

  Clock clock_;
  Platform* platform_ = nullptr;
  bool held_ = false;  // a stream exists, open or closed
  std::unique_ptr<OutputFile> file_;
  bool lastWasCarriageReturn_ = false;
};

// "Thu Dec 07 09:05:03 2017", English whatever the locale.
std::string FormatLogTime(const std::tm& time);

}  // namespace tombal
