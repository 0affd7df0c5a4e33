/*
 * Edits the text of a version list to add or replace one entry. The bytes are decoded, entries are
 * located in the raw text by their "<update>" tags, and the new entry's text is spliced in at a
 * chosen place with matching indentation. The edited text is then parsed again and compared with
 * the old parse before it is encoded back as UTF-16 or 8-bit text.
 */
#include "tools/publish/ListEditor.h"

#include <vector>

#include "engine/VersionList.h"
#include "formats/TagTextDecoder.h"
#include "formats/TagTokenizer.h"

namespace tombal::publish {

namespace {

// Where one entry stands in the text, and its version, which is 0 when its slice parses to no
// entry.
struct EntrySpan {
  std::size_t begin;  // at "<update>"
  std::size_t end;    // after the ">" of its end tag
  std::int32_t version;
};

bool InComment(const std::wstring& text, std::size_t position) {
  // Any "//" earlier on the same line counts: in "a // <update>" the tag is in a comment.
  const std::size_t lineStart = text.rfind(L'\n', position);
  const std::size_t from = lineStart == std::wstring::npos ? 0 : lineStart + 1;
  return text.substr(from, position - from).find(L"//") != std::wstring::npos;
}

// The entries as they stand in the text; the first end tag closes an entry.
std::vector<EntrySpan> FindEntries(const std::wstring& text) {
  std::vector<EntrySpan> spans;
  for (std::size_t at = text.find(L"<update>"); at != std::wstring::npos; at = text.find(L"<update>", at + 1)) {
    if (InComment(text, at)) continue;
    // The first "</" after the start tag closes the entry, whatever tag it belongs to.
    const std::size_t close = text.find(L"</", at);
    const std::size_t closeEnd = close == std::wstring::npos ? close : text.find(L'>', close);
    if (closeEnd == std::wstring::npos) break;
    const auto parsed = ParseVersionList(TokenizeTagText(text.substr(at, closeEnd + 1 - at)));
    spans.push_back({at, closeEnd + 1, parsed.entries.empty() ? 0 : parsed.entries.front().version});
    // The search resumes after the end tag, so an "<update>" inside a span is not found again.
    at = closeEnd;
  }
  return spans;
}

// The blanks before position on its line.
std::wstring IndentBefore(const std::wstring& text, std::size_t position) {
  std::size_t start = position;
  while (start > 0 && (text[start - 1] == L' ' || text[start - 1] == L'\t')) --start;
  return text.substr(start, position - start);
}

// Fields go two spaces deeper than indent; no line end follows "</update>", so callers add
// whatever separates it from the next text.
std::wstring EntryText(const NewEntry& entry, const std::wstring& indent) {
  const std::wstring field = indent + L"  ";
  return L"<update>\r\n" + field + L"<version>" + std::to_wstring(entry.version) + L"\r\n" + field + L"<name>" +
         entry.name + L"\r\n" + field + L"<size>" + std::to_wstring(entry.size) + L"\r\n" + field + L"<data>" +
         entry.data + L"\r\n" + field + L"<sha256>" + entry.sha256 + L"\r\n" + indent + L"</update>";
}

std::wstring Edited(const std::wstring& text, const NewEntry& entry) {
  // The same version replaces its span; otherwise the entry goes before the first span with a
  // lower version (spans 5, 3 with a new 4 give 5, 4, 3); otherwise it goes after the last span,
  // indented like the first.
  const auto spans = FindEntries(text);
  for (const auto& span : spans) {
    if (span.version == entry.version)
      return text.substr(0, span.begin) + EntryText(entry, IndentBefore(text, span.begin)) + text.substr(span.end);
  }
  for (const auto& span : spans) {
    if (span.version < entry.version) {
      const std::wstring indent = IndentBefore(text, span.begin);
      // The old indent stays in front of the new entry and is repeated after CR LF before the old
      // one.
      return text.substr(0, span.begin) + EntryText(entry, indent) + L"\r\n" + indent + text.substr(span.begin);
    }
  }
  if (!spans.empty()) {
    const std::wstring indent = IndentBefore(text, spans.front().begin);
    return text.substr(0, spans.back().end) + L"\r\n" + indent + EntryText(entry, indent) +
           text.substr(spans.back().end);
  }
  // No entry yet: inside the outer element when there is one, else at the end.
  const std::size_t outerEnd = text.rfind(L"</");
  if (outerEnd != std::wstring::npos && !InComment(text, outerEnd))
    return text.substr(0, outerEnd) + L"  " + EntryText(entry, L"  ") + L"\r\n" + text.substr(outerEnd);
  // Text that does not end in "\n" first gets a CR LF, so the entry starts on its own line.
  const bool needsLineEnd = !text.empty() && !text.ends_with(L"\n");
  return text + (needsLineEnd ? L"\r\n" : L"") + EntryText(entry, L"") + L"\r\n";
}

std::string Utf16Encode(const std::wstring& text) {
  // Little-endian after its byte order mark; code points above 0xFFFF become surrogate pairs, so
  // 0x1F600 gives 0xD83D then 0xDE00.
  std::string bytes = "\xFF\xFE";
  auto put = [&](std::uint32_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  };
  for (wchar_t c : text) {
    const auto code = static_cast<std::uint32_t>(c);
    if (code >= 0x10000) {
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(code);
    }
  }
  return bytes;
}

bool Latin1Encode(const std::wstring& text, std::string& bytes) {
  bytes.clear();
  for (wchar_t c : text) {
    // Stops at the first character above 0xFF and leaves bytes partly filled; the caller then
    // reports a problem instead.
    if (static_cast<std::uint32_t>(c) > 0xFF) return false;
    bytes += static_cast<char>(c);
  }
  return true;
}

bool SameEntry(const VersionEntry& a, const VersionEntry& b) {
  return a.version == b.version && a.size == b.size && a.name == b.name && a.data == b.data && a.sha256 == b.sha256;
}

// The edit must leave every other entry as it was and add exactly this one.
bool ReadsBackAsExpected(const std::wstring& before, const std::wstring& after, const NewEntry& entry) {
  auto expected = ParseVersionList(TokenizeTagText(before));
  const auto actual = ParseVersionList(TokenizeTagText(after));
  if (expected.code != 0 || actual.code != 0) return false;
  // Old entries of the new version are expected to be gone. Of the new text's entries with that
  // version, the first must match the new entry field by field, and any later ones are compared
  // with the remaining old entries.
  std::erase_if(expected.entries, [&](const VersionEntry& old) { return old.version == entry.version; });
  std::vector<VersionEntry> others;
  bool found = false;
  for (const auto& each : actual.entries) {
    if (each.version == entry.version && !found) {
      found = each.name == entry.name && each.data == entry.data && each.size == entry.size &&
              each.sha256 == entry.sha256;
      if (!found) return false;
    } else {
      others.push_back(each);
    }
  }
  // The other entries must match the old ones in number, in order and in all five fields.
  return found && others.size() == expected.entries.size() &&
         std::equal(others.begin(), others.end(), expected.entries.begin(), SameEntry);
}

}  // namespace

EditResult AddListEntry(const std::string& listBytes, const NewEntry& entry) {
  if (entry.size > INT32_MAX) return {"", "the package is larger than a version list can say (2 GiB)"};
  // The encoding is taken from the raw bytes before decoding, so the result is written back the
  // same way.
  const bool utf16 = StartsWithUtf16Mark(listBytes);
  const std::wstring before = DecodeTagText(listBytes);
  if (ParseVersionList(TokenizeTagText(before)).code != 0)
    return {"", "the version list is malformed (a field tag without its value)"};
  const std::wstring after = Edited(before, entry);
  if (!ReadsBackAsExpected(before, after, entry))
    return {"", "the version list's layout is not understood; add the entry by hand"};
  EditResult result;
  if (utf16)
    result.bytes = Utf16Encode(after);
  else if (!Latin1Encode(after, result.bytes))
    result.problem = "the name has characters an 8-bit version list cannot hold; save the list as UTF-16";
  return result;
}

}  // namespace tombal::publish
