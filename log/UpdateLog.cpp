/*
 * Writes the log of one update: OpenLog creates the file and writes its header, WriteLog appends
 * text, and CloseLog commits the file. Every piece goes through Append, which converts it to
 * Latin-1 and keeps CR LF line ends across calls; a flush after each piece keeps the file current.
 */
#include "log/UpdateLog.h"

#include <cstdio>

#include "ui/MessageCatalogue.h"
#include "platform/OsPath.h"
#include "platform/TextConversion.h"

namespace tombal {

namespace {

const char* const kRule = "+-----------------------------------------------";

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The reentrant forms, one for each platform, fill the caller's tm rather than a shared static
  // one.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

}  // namespace

std::string FormatLogTime(const std::tm& time) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // The double modulo keeps any tm_wday or tm_mon inside the tables: a tm_mon of -1 gives (-1 +
  // 12) % 12 = 11, which is "Dec".
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d", kDays[(time.tm_wday % 7 + 7) % 7],
                kMonths[(time.tm_mon % 12 + 12) % 12], time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec,
                time.tm_year + 1900);
  return text;
}

UpdateLog::UpdateLog() : UpdateLog(LocalNow) {}

UpdateLog::UpdateLog(Clock clock) : clock_(std::move(clock)) {}

int UpdateLog::OpenLog(const std::wstring& path, const std::wstring& updateName, std::uint32_t major,
                       std::uint32_t minor) {
  file_.reset();
  // This is set even when creation fails, so later WriteLog calls return 0 and their text is
  // dropped.
  held_ = true;
  lastWasCarriageReturn_ = false;
  file_ = platform_ ? platform_->CreateForWriting(path, OutputFile::Kind::Direct)
                    : OutputFile::Create(ToOsPath(path), OutputFile::Kind::Direct);
  const std::wstring lines[] = {
      FromLatin1(kRule) + L"\r\n",
      L"|  *** Update Log ***\r\n",
      L"|  " + Msg(MsgProgramVersion),
      L"|  Module   : TOMBAL\r\n",
      L"|  Version  : " + updateName + L"\r\n",
      L"|  Date/Time: " + FromLatin1(FormatLogTime(clock_())) + L"\r\n",
      L"|  OS       : " + std::to_wstring(major) + L"." + std::to_wstring(minor) + L"\r\n",
      FromLatin1(kRule) + L"\r\n",
      L"\r\n",
  };
  for (const auto& line : lines) {
    Append(line);
    if (file_) file_->Flush();
  }
  return 0;
}

// Written through at once, so a run that is killed keeps what it logged.
int UpdateLog::WriteLog(const std::wstring& text) {
  if (!held_) return 1;
  Append(text);
  if (file_) file_->Flush();
  return 0;
}

int UpdateLog::CloseLog() {
  if (!held_) return 1;
  if (file_) file_->Commit();
  file_.reset();
  return 0;
}

void UpdateLog::Append(const std::wstring& text) {
  if (!file_) return;
  std::string bytes;
  bytes.reserve(text.size() + 8);
  for (char c : ToLatin1(text)) {
    // An LF gets a CR only when the byte before it, which may come from the previous call, was not
    // one: "a\r" then "\nb" stays "a\r\nb", and "x\ny" becomes "x\r\ny".
    if (c == '\n' && !lastWasCarriageReturn_) bytes.push_back('\r');
    bytes.push_back(c);
    lastWasCarriageReturn_ = c == '\r';
  }
  file_->Write(bytes);
}

}  // namespace tombal
