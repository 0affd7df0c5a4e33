/*
 * Tests AddListEntry, which inserts one new entry into the bytes of an update list and returns the
 * new bytes or a problem text. The expected bytes are built piece by piece, so every unchanged
 * part of the list must come back byte for byte. A UTF-16 list is checked by parsing the result
 * with the engine's decoder, tokenizer and ParseVersionList.
 */
#include "tools/publish/ListEditor.h"

#include <gtest/gtest.h>

#include "engine/VersionList.h"
#include "formats/TagTextDecoder.h"
#include "formats/TagTokenizer.h"

namespace tombal::publish {
namespace {

// 64 hex digits, the length of a SHA-256 in hex.
const std::wstring kHash(64, L'a');

// Size 1000 plus the version and package u<version>.zip, so every field differs between versions.
NewEntry Entry(int version, std::wstring name = L"Service update") {
  return {version, name + L" " + std::to_wstring(version), 1000 + version, L"u" + std::to_wstring(version) + L".zip",
          kHash};
}

// The entry as the editor writes it: fields indented two beyond indent, each line ending in CR LF.
// The first line carries no indent and the end tag no line end, because the surrounding text
// supplies both.
std::string EntryBytes(int version, const std::string& indent) {
  const std::string v = std::to_string(version);
  return "<update>\r\n" + indent + "  <version>" + v + "\r\n" + indent + "  <name>Service update " + v + "\r\n" +
         indent + "  <size>" + std::to_string(1000 + version) + "\r\n" + indent + "  <data>u" + v + ".zip\r\n" +
         indent + "  <sha256>" + std::string(64, 'a') + "\r\n" + indent + "</update>";
}

const std::string kHeader = "// TOMBAL updates, see <update> below\r\n<versions>\r\n";
const std::string kOld43 = "  <update>\r\n    <version>43\r\n    <name>Old 43\r\n    <size>7\r\n    <data>u43.zip\r\n  </update>\r\n";
const std::string kOld41 = "  <update>\r\n    <version>41\r\n    <name>Old 41\r\n    <size>5\r\n    <data>u41.zip\r\n  </update>\r\n";
const std::string kFooter = "</versions>\r\n";

TEST(ListEditorTest, NewEntryGoesBeforeTheFirstOlderOneAndTheRestStaysByteForByte) {
  const struct {
    const char* what;
    std::string list;
    int version;
    std::string expected;
  } cases[] = {
      {"between two", kHeader + kOld43 + kOld41 + kFooter, 42,
       kHeader + kOld43 + "  " + EntryBytes(42, "  ") + "\r\n" + kOld41 + kFooter},
      {"newest", kHeader + kOld43 + kOld41 + kFooter, 44,
       kHeader + "  " + EntryBytes(44, "  ") + "\r\n" + kOld43 + kOld41 + kFooter},
      {"oldest", kHeader + kOld43 + kOld41 + kFooter, 40,
       kHeader + kOld43 + kOld41.substr(0, kOld41.size() - 2) + "\r\n  " + EntryBytes(40, "  ") + "\r\n" + kFooter},
      {"replaces its own version in place", kHeader + kOld43 + kOld41 + kFooter, 43,
       kHeader + "  " + EntryBytes(43, "  ") + "\r\n" + kOld41 + kFooter},
      {"first in an outer element", kHeader + kFooter, 42, kHeader + "  " + EntryBytes(42, "  ") + "\r\n" + kFooter},
      {"first of a new list", "", 42, EntryBytes(42, "") + "\r\n"},
  };
  // A new entry goes before the first entry with a lower version and takes that entry's
  // indentation, and an entry of the same version is replaced in place. One older than all goes
  // after the last. An empty outer element gets a two-space indent, and an empty list none.
  for (const auto& each : cases) {
    const EditResult result = AddListEntry(each.list, Entry(each.version));
    EXPECT_EQ(result.problem, "") << each.what;
    EXPECT_EQ(result.bytes, each.expected) << each.what;
  }
}

// Little-endian UTF-16 behind its byte-order mark: each unit is written low byte first, then high
// byte.
std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST(ListEditorTest, Utf16ListStaysUtf16WithItsMarkAndTakesAnyName) {
  const std::string list = Utf16(u"<versions>\r\n  <update>\r\n    <version>41\r\n    <name>Kartenpaket Köln\r\n  </update>\r\n</versions>\r\n");
  // The name has characters above 255 and one beyond the basic plane, which fit only because the
  // list is UTF-16.
  const EditResult result = AddListEntry(list, Entry(42, L"Karte \u0141\u00f3d\u017a \U0001F5FA"));
  ASSERT_EQ(result.problem, "");
  ASSERT_TRUE(result.bytes.starts_with("\xFF\xFE"));
  const auto entries = ParseVersionList(TokenizeTagText(DecodeTagText(result.bytes))).entries;
  ASSERT_EQ(entries.size(), 3u);  // the outer end tag makes an empty record, as before
  // 42 is newer than 41, so the new entry comes first.
  EXPECT_EQ(entries[0].name, L"Karte \u0141\u00f3d\u017a \U0001F5FA 42");
  EXPECT_EQ(entries[0].sha256, kHash);
  EXPECT_EQ(entries[1].name, L"Kartenpaket Köln");
}

TEST(ListEditorTest, Refusals) {
  // An 8-bit list cannot hold characters above 255, so this name is refused.
  EXPECT_NE(AddListEntry(kHeader + kOld43 + kFooter, Entry(42, L"\u0141\u00f3d\u017a")).problem, "")
      << "a name beyond 8 bits in an 8-bit list";
  EXPECT_NE(AddListEntry("<update><version><name>x</update>", Entry(42)).problem, "") << "a field without value";
  NewEntry huge = Entry(42);
  // 2^31 is 2147483648, one above the largest signed 32-bit value.
  huge.size = std::int64_t{1} << 31;
  EXPECT_NE(AddListEntry("", huge).problem, "") << "a size beyond the list's 32 bits";
}

}  // namespace
}  // namespace tombal::publish
