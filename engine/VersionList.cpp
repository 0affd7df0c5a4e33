#include "engine/VersionList.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "formats/UpdateScript.h"

namespace tombal {

namespace {

enum class ListState { Outside, InEntry, ExpectVersion, ExpectName, ExpectSize, ExpectData, ExpectSha256 };

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Reads a decimal number as the C library's conversion does: leading white
// space, an optional sign, then digits up to the first other character; no
// digits give 0. A number beyond the 32-bit range is clamped to its limit.
std::int32_t ReadDecimal(const std::wstring& text) {
  std::size_t next = 0;
  while (next < text.size() && IsSpace(text[next])) ++next;
  bool negative = false;
  if (next < text.size() && (text[next] == L'+' || text[next] == L'-')) negative = text[next++] == L'-';
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t magnitude = 0;
  for (; next < text.size() && text[next] >= L'0' && text[next] <= L'9'; ++next) {
    magnitude = std::min(magnitude * 10 + (text[next] - L'0'), limit);
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

class VersionListParser {
 public:
  explicit VersionListParser(const TagTokens& tokens) : tokens_(tokens) {}

  VersionListResult Run() {
    // Every end tag gives a record, so the list is allocated once.
    result_.entries.reserve(tokens_.Count(L"</"));
    for (index_ = 0; index_ < tokens_.size() && result_.code == 0; ++index_) {
      token_ = tokens_[index_];
      if (Token().starts_with(L"</")) {
        EndEntry();
      } else if (state_ == ListState::Outside) {
        if (Token() == L"update" && IsTagName()) state_ = ListState::InEntry;
      } else if (state_ == ListState::InEntry) {
        if (IsTagName()) state_ = FieldState(Token());
      } else {
        StoreValue();
      }
    }
    return std::move(result_);  // an entry without its end tag is dropped
  }

 private:
  const std::wstring& Token() const { return token_; }
  bool IsTagName() const { return index_ > 0 && tokens_[index_ - 1] == L"<"; }

  static ListState FieldState(const std::wstring& name) {
    if (name == L"version") return ListState::ExpectVersion;
    if (name == L"name") return ListState::ExpectName;
    if (name == L"size") return ListState::ExpectSize;
    if (name == L"data") return ListState::ExpectData;
    if (name == L"sha256") return ListState::ExpectSha256;
    return ListState::InEntry;
  }

  // Any end tag ends the entry, even outside one (an empty record then).
  void EndEntry() {
    result_.entries.push_back(entry_);
    entry_ = VersionEntry{};
    state_ = ListState::Outside;
  }

  void StoreValue() {
    // The sha256 field came after the others: a list read by an updater that
    // does not know it treats it as an unknown tag, which never stops the
    // parse, and so does this one.
    if (state_ == ListState::ExpectSha256 && Token().starts_with(L'<')) {
      state_ = ListState::InEntry;
      return;
    }
    if (Token().starts_with(L'<')) {
      result_.code = TagValueMissing;
      return;
    }
    switch (state_) {
      case ListState::ExpectVersion: entry_.version = ReadDecimal(Token()); break;
      case ListState::ExpectName: entry_.name = Token(); break;
      case ListState::ExpectSize: entry_.size = ReadDecimal(Token()); break;
      case ListState::ExpectData: entry_.data = Token(); break;
      case ListState::ExpectSha256: entry_.sha256 = Token(); break;
      case ListState::Outside:
      case ListState::InEntry: break;
    }
    state_ = ListState::InEntry;
  }

  const TagTokens& tokens_;
  std::size_t index_ = 0;
  std::wstring token_;  // the token at index_, widened once
  ListState state_ = ListState::Outside;
  VersionEntry entry_;
  VersionListResult result_;
};

}  // namespace

VersionListResult ParseVersionList(const TagTokens& tokens) { return VersionListParser(tokens).Run(); }

}  // namespace tombal
