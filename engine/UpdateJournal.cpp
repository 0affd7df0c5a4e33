/*
 * Writes and reads the update journal, a text file of CRLF-ended lines. It holds a header, the
 * update's version and name, then one "keyword value" record per announced change, with values
 * stored as escaped UTF-8. UpdateJournal rewrites the file at Begin and appends one line per
 * record. It keeps its own copy of the records, so the touched folders can be synced before Finish
 * removes the file. ReadJournal parses the file back for recovery; it tolerates a torn last line
 * but refuses any other malformed line.
 */
#include "engine/UpdateJournal.h"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/TextConversion.h"

namespace tombal {

namespace {

using Kind = JournalRecord::Kind;

// First line of every journal; a file that starts any other way is Unreadable.
constexpr std::string_view kHeader = "TOMBAL update journal";
constexpr std::string_view kLineEnd = "\r\n";

struct Keyword {
  Kind kind;
  std::string_view word;
};

// Maps each record kind to the word written for it. Writing and parsing both use this table, so
// changing a word here changes the file format.
constexpr std::array<Keyword, 9> kKeywords{{
    {Kind::Step, "step"},
    {Kind::UndoFolderMade, "undo-folder"},
    {Kind::UndoCopyWritten, "undo-copy"},
    {Kind::UndoCopyDurable, "undo-copy-durable"},
    {Kind::FileAdded, "file-added"},
    {Kind::FolderMade, "folder-made"},
    {Kind::FolderRemoved, "folder-removed"},
    {Kind::ConfigSaved, "config-saved"},
    {Kind::ConfigWritten, "config-written"},
}};

std::string_view WordOf(Kind kind) {
  for (const auto& keyword : kKeywords)
    if (keyword.kind == kind) return keyword.word;
  return {};
}

// One record per line: line ends and the escape character itself are
// written as %0D, %0A and %25.
std::string Escaped(const std::wstring& value) {
  std::string escaped;
  for (char c : ToUtf8(value)) {
    // Example: "a%\r" becomes "a%25%0D". Escaping works on UTF-8 bytes, and multi-byte UTF-8
    // sequences never contain these ASCII codes.
    if (c == '%') escaped += "%25";
    else if (c == '\r') escaped += "%0D";
    else if (c == '\n') escaped += "%0A";
    else escaped += c;
  }
  return escaped;
}

std::optional<std::wstring> Unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    // substr stops at the end of the text, so a '%' with fewer than two characters behind it gives
    // a short code and is refused. Codes are case-sensitive, so "0d" is refused.
    const std::string_view code = text.substr(i + 1, 2);
    if (code == "25") bytes += '%';
    else if (code == "0D") bytes += '\r';
    else if (code == "0A") bytes += '\n';
    else return std::nullopt;
    i += 2;
  }
  return FromUtf8(bytes);
}

std::string Line(std::string_view word, const std::wstring& value) {
  return std::string(word) + " " + Escaped(value) + std::string(kLineEnd);
}

// The complete lines of the file; a last line without its end is dropped.
std::vector<std::string_view> CompleteLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Example: "a\r\nb\r\nc" gives "a" and "b"; "c" has no line end yet and is dropped.
  for (std::size_t end; (end = text.find(kLineEnd)) != std::string_view::npos; text.remove_prefix(end + 2))
    lines.push_back(text.substr(0, end));
  return lines;
}

// "word value": the value behind the first blank.
bool SplitLine(std::string_view line, std::string_view& word, std::wstring& value) {
  // Values may contain blanks, since only the first blank splits; a line without any blank is
  // malformed.
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return false;
  word = line.substr(0, blank);
  auto unescaped = Unescaped(line.substr(blank + 1));
  if (!unescaped) return false;
  value = *unescaped;
  return true;
}

std::optional<JournalRecord> ParseRecord(std::string_view line) {
  std::string_view word;
  std::wstring value;
  if (!SplitLine(line, word, value)) return std::nullopt;
  // An unknown word makes the line, and so the whole journal, unreadable.
  for (const auto& keyword : kKeywords)
    if (keyword.word == word) return JournalRecord{keyword.kind, value};
  return std::nullopt;
}

bool Parse(std::string_view text, JournalContents& contents) {
  const auto lines = CompleteLines(text);
  // Needs at least the header, update and name lines; a journal cut off before its name line
  // counts as unreadable.
  if (lines.size() < 3 || lines[0] != kHeader) return false;
  std::string_view word;
  std::wstring value;
  if (!SplitLine(lines[1], word, value) || word != "update") return false;
  const std::string number = ToUtf8(value);
  // The version must be the whole value, so "12x" or an empty value fails.
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), contents.version);
  if (error != std::errc() || end != number.data() + number.size()) return false;
  if (!SplitLine(lines[2], word, contents.name) || word != "name") return false;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    auto record = ParseRecord(lines[i]);
    if (!record) return false;
    contents.records.push_back(*record);
  }
  return true;
}

bool ReadAll(Platform& platform, const std::wstring& path, std::string& bytes) {
  auto file = platform.OpenForReading(path);
  if (!file) return false;
  char chunk[4096];
  while (std::size_t got = file->Read(chunk, sizeof chunk)) bytes.append(chunk, got);
  return !file->Failed();
}

bool WriteFile(Platform& platform, const std::wstring& path, OutputFile::Kind kind, const std::string& bytes) {
  auto file = platform.CreateForWriting(path, kind);
  return file && file->Write(bytes) && file->Commit();
}

std::wstring UpdateFolder(const std::wstring& dataFolder) { return dataFolder + L"Update\\"; }

}  // namespace

std::wstring JournalPath(const std::wstring& dataFolder) { return UpdateFolder(dataFolder) + L"Update.journal"; }

// Example: "C:\Data\x.dat" gives "C:\Data\". A path without any separator gives "", since npos + 1
// wraps to 0.
std::wstring ParentFolder(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

JournalState ReadJournal(Platform& platform, const std::wstring& dataFolder, JournalContents& contents) {
  const std::wstring path = JournalPath(dataFolder);
  std::string bytes;
  // An existing file that cannot be read is Unreadable, so recovery is not skipped for it.
  if (!ReadAll(platform, path, bytes)) return platform.PathExists(path) ? JournalState::Unreadable : JournalState::Absent;
  // Cleared first, so records from an earlier parse are not mixed in.
  contents = JournalContents();
  return Parse(bytes, contents) ? JournalState::Found : JournalState::Unreadable;
}

std::set<std::wstring> TouchedFolders(const std::wstring& dataFolder, const JournalContents& contents) {
  // The Update folder is always included.
  std::set<std::wstring> folders{UpdateFolder(dataFolder)};
  for (const auto& record : contents.records) {
    switch (record.kind) {
      case Kind::Step:
      case Kind::ConfigSaved:
      // These values are not paths: they hold a step number, Update.ini's content, or nothing.
      case Kind::ConfigWritten: break;
      default: folders.insert(ParentFolder(record.value));
    }
  }
  return folders;
}

bool RemoveJournal(Platform& platform, const std::wstring& dataFolder) {
  const std::wstring path = JournalPath(dataFolder);
  // A journal that is already gone counts as removed, but the folder sync must still succeed.
  if (platform.PathExists(path) && !platform.DeleteFile(path)) return false;
  return platform.SyncFolder(UpdateFolder(dataFolder));
}

bool UpdateJournal::Begin(std::int32_t version, const std::wstring& name) {
  contents_ = JournalContents{version, name, {}};
  const std::string bytes = std::string(kHeader) + std::string(kLineEnd) + Line("update", std::to_wstring(version)) +
                            Line("name", name);
  return WriteFile(platform_, JournalPath(dataFolder_), OutputFile::Kind::ReplaceWhenComplete, bytes);
}

bool UpdateJournal::Append(const JournalRecord& record) {
  // The record is kept in memory even when the write fails, so Finish still syncs its folder.
  contents_.records.push_back(record);
  return WriteFile(platform_, JournalPath(dataFolder_), OutputFile::Kind::Append, Line(WordOf(record.kind), record.value));
}

bool UpdateJournal::StepStarts(std::size_t number) { return Append({Kind::Step, std::to_wstring(number)}); }

bool UpdateJournal::ConfigWillBeWritten() {
  std::string bytes;
  // If Update.ini cannot be read, InstallUpdate rolls back without writing the configuration.
  if (!ReadAll(platform_, dataFolder_ + L"Update\\Update.ini", bytes)) return false;
  // Every change of the update is durable before the configuration names it.
  for (const auto& folder : TouchedFolders(dataFolder_, contents_)) platform_.SyncFolder(folder);
  // Each byte becomes one wide character, so the exact bytes survive the UTF-8 escaping.
  return Append({Kind::ConfigSaved, FromLatin1(bytes)});
}

bool UpdateJournal::Finish() {
  for (const auto& folder : TouchedFolders(dataFolder_, contents_)) platform_.SyncFolder(folder);
  return RemoveJournal(platform_, dataFolder_);
}

bool UpdateJournal::UndoFolderWillBeMade(const std::wstring& folder) { return Append({Kind::UndoFolderMade, folder}); }

bool UpdateJournal::UndoCopyWillBeWritten(const std::wstring& undoCopy) {
  return Append({Kind::UndoCopyWritten, undoCopy});
}

bool UpdateJournal::UndoCopyIsDurable(const std::wstring& target) { return Append({Kind::UndoCopyDurable, target}); }

bool UpdateJournal::FileWillBeAdded(const std::wstring& target) { return Append({Kind::FileAdded, target}); }

bool UpdateJournal::FolderWillBeMade(const std::wstring& folder) { return Append({Kind::FolderMade, folder}); }

bool UpdateJournal::FolderWillBeRemoved(const std::wstring& folder) { return Append({Kind::FolderRemoved, folder}); }

}  // namespace tombal
