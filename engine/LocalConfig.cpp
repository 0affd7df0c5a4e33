#include "engine/LocalConfig.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "BuildSettings.h"
#include "ui/MessageCatalogue.h"
#include "engine/IniLineReader.h"
#include "platform/TextConversion.h"

namespace tombal {

namespace {

const wchar_t* const kUpdateIniName = L"Update\\Update.ini";
const wchar_t* const kSettingsFileName = L"TOMBAL.INI";

// Keys are matched byte for byte at the very start of a line.
constexpr std::string_view kVersionKey = "version=", kTextIndexKey = "textindex=", kTextKey = "text=",
                           kServerKey = "server=", kProxyKey = "proxy=", kPortKey = "port=";
constexpr std::string_view kLanguageKey = "Sprache=", kGermanWord = "deutsch";

bool StartsWith(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number at the start of the value, read the way the C library's
// atoi does, except that a number beyond the 32-bit range is clamped to it.
std::int32_t LeadingInteger(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    magnitude = std::min(limit, magnitude * 10 + (value[i] - '0'));
  if (negative) return static_cast<std::int32_t>(-magnitude);
  return static_cast<std::int32_t>(std::min(magnitude, limit - 1));
}

// The value ends two bytes before the line does, where its "\r\n" is expected;
// the bytes are cut by count, not by looking at them.
std::string ValueBeforeLineEnd(const std::string& line, std::size_t keyLength) {
  if (line.size() < keyLength + 2) return line.substr(keyLength);
  return line.substr(keyLength, line.size() - keyLength - 2);
}

void ApplyConfigLine(const std::string& line, LocalConfig& config, HttpDownloader& downloader) {
  const std::string_view view = line;
  if (StartsWith(view, kVersionKey)) {
    config.version = LeadingInteger(view.substr(kVersionKey.size()));
  } else if (StartsWith(view, kTextIndexKey)) {
    config.textindex = LeadingInteger(view.substr(kTextIndexKey.size()));
  } else if (StartsWith(view, kTextKey)) {
    config.text = FromLatin1(line.substr(kTextKey.size()));
  } else if (StartsWith(view, kServerKey)) {
    downloader.SetHost(ValueBeforeLineEnd(line, kServerKey.size()) + ToLatin1(settings::DomainSuffix));
  } else if (StartsWith(view, kProxyKey)) {
    downloader.SetProxy(ValueBeforeLineEnd(line, kProxyKey.size()));
  } else if (StartsWith(view, kPortKey)) {
    downloader.SetPort(LeadingInteger(view.substr(kPortKey.size())));
  }
}

// False after a read error too: a rewrite from part of the file would lose lines.
bool ReadWholeFile(Platform& platform, const std::wstring& path, std::string& content) {
  auto file = platform.OpenForReading(path);
  if (!file) return false;
  char chunk[4096];
  while (std::size_t got = file->Read(chunk, sizeof chunk)) content.append(chunk, got);
  return !file->Failed();
}

// Lines without their ends (CR LF or a lone LF); a file that ends with a line
// end yields a last, empty line, so rewriting reproduces that line end.
std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
    std::size_t length = end - start;
    if (length > 0 && content[end - 1] == '\r') --length;
    lines.push_back(content.substr(start, length));
  }
  lines.push_back(content.substr(start));
  return lines;
}

std::string RewrittenLine(const std::string& line, std::int32_t version, const std::wstring& text) {
  if (StartsWith(line, kVersionKey)) return std::string(kVersionKey) + std::to_string(version);
  if (StartsWith(line, kTextKey)) return std::string(kTextKey) + ToLatin1(text);
  return line;
}

}  // namespace

int ReadLocalConfig(Platform& platform, const std::wstring& dataFolder, LocalConfig& config,
                    HttpDownloader& downloader) {
  auto file = platform.OpenForReading(dataFolder + kUpdateIniName);
  if (!file) return 1;
  ForEachIniLine(*file, [&](const std::string& line) {
    ApplyConfigLine(line, config, downloader);
    config.versionMissing = false;
  });
  return 0;
}

int WriteLocalConfig(Platform& platform, const std::wstring& dataFolder, std::int32_t version,
                     const std::wstring& text) {
  const std::wstring path = dataFolder + kUpdateIniName;
  std::string content;
  if (!ReadWholeFile(platform, path, content)) return 1;

  std::string rewritten;
  const auto lines = SplitLines(content);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) rewritten += "\r\n";
    rewritten += RewrittenLine(lines[i], version, text);
  }

  // Written beside the old file and renamed over it, so a failure leaves the
  // old file whole.
  auto output = platform.CreateForWriting(path, OutputFile::Kind::ReplaceWhenComplete);
  if (!output || !output->Write(rewritten) || !output->Commit()) return 1;
  return 0;
}

int ReadLanguage(Platform& platform, const std::wstring& dataFolder, WindowOperations& window) {
  auto file = platform.OpenForReading(dataFolder + kSettingsFileName);
  if (!file) return 1;
  ForEachIniLine(*file, [&](const std::string& line) {
    const std::string_view view = line;
    if (StartsWith(view, kLanguageKey) && StartsWith(view.substr(kLanguageKey.size()), kGermanWord))
      Catalogue().SelectLanguage(std::string(kGermanWord));
  });
  window.ApplyLanguage();
  return 0;
}

}  // namespace tombal
