/*
 * Checks ParseVersionList on tokens from TokenizeTagText. It shows which tags fill an entry, when
 * end tags add empty records, what is skipped, when parsing stops with code 15, and how version
 * and size numbers are read. The equality and PrintTo overloads let EXPECT_EQ compare whole
 * vectors of entries and print them readably on failure.
 */
#include "engine/VersionList.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "formats/TagTokenizer.h"
#include "platform/TextConversion.h"

namespace tombal {

// Compares version, size, name and data only; sha256 is left out, so the hash tests check it field
// by field.
bool operator==(const VersionEntry& a, const VersionEntry& b) {
  return a.version == b.version && a.size == b.size && a.name == b.name && a.data == b.data;
}

// Used by googletest to show an entry on failure; wide names are converted to UTF-8 for the
// stream.
void PrintTo(const VersionEntry& entry, std::ostream* out) {
  *out << "{" << entry.version << ", " << entry.size << ", " << ToUtf8(entry.name) << ", " << ToUtf8(entry.data)
       << "}";
}

namespace {

// Code returned when a field tag is followed by another tag instead of its value; parsing stops
// there and keeps the entries already closed.
constexpr std::int32_t kTagValueMissing = 15;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
// What an end tag yields when no field was seen since the last record.
const VersionEntry kEmpty{};

struct ListCase {
  const char* name;
  std::wstring list;
  std::vector<VersionEntry> entries;
  // Zero means the list was read without error.
  std::int32_t code = 0;
};

VersionEntry Version(std::int32_t version) { return {version, 0, L"", L""}; }

// Any end tag closes a record and appends it, even </list>, a stray </x> or </version>, so those
// add kEmpty entries. Entries come out in the order of their end tags. A record never closed is
// dropped, a later field overwrites an earlier one, and tag names must match exactly in case and
// without attributes.
const ListCase kLists[] = {
    {"Empty", L"", {}},
    {"OneEntry",
     L"<update>\r\n  <version> 42\r\n  <name>Service update 42\r\n  <size>1048576\r\n  <data>u42\r\n</update>\r\n",
     {{42, 1048576, L"Service update 42", L"u42"}}},
    {"FieldsInAnyOrderAndOptional", L"<update><data>d<size>7</update><update><name>N</update>",
     {{0, 7, L"", L"d"}, {0, 0, L"N", L""}}},
    {"OrderOfTheEndTagsKept", L"<update><version>3</update><update><version>1</update><update><version>2</update>",
     {Version(3), Version(1), Version(2)}},
    {"OuterElementAddsEmptyRecord", L"<list><update><version>1</update><update><version>2</update></list>",
     {Version(1), Version(2), kEmpty}},
    {"StrayEndTagAddsEmptyRecord", L"</x><update><version>1</update>", {kEmpty, Version(1)}},
    {"FieldClosedByItsOwnEndTag", L"<update><version>42</version><name>X</name></update>",
     {Version(42), kEmpty, kEmpty}},
    {"FieldFollowedByTag", L"<update><version>1</update><update><version><name>X</update><update><version>3</update>",
     {Version(1)}, kTagValueMissing},
    {"FieldFollowedByEndTag", L"<update><version></update>", {Version(0)}},
    {"TagNameCaseMatters", L"<UPDATE><version>5</UPDATE><update><Version>6</update>", {kEmpty, Version(0)}},
    {"MissingEndTagDropsLastEntry", L"<update><version>1</update><update><version>2<name>N", {Version(1)}},
    {"SecondFieldOverwrites", L"<update><version>1<name>A<version>2<name>B</update>", {{2, 0, L"B", L""}}},
    {"UnknownTagsAndTextInEntryIgnored", L"<update>text<note>hi<update><version>4</update>", {Version(4)}},
    {"FieldNameAsTextIgnored", L"<update>version<x>5</update>", {Version(0)}},
    {"FieldOutsideEntryIgnored", L"<version>9<update><size>3</update>", {{0, 3, L"", L""}}},
    {"TagWithAttributeNotRecognised", L"<update id=1><version>9</update>", {kEmpty}},
    {"NumbersReadUpToTheFirstOtherCharacter", L"<update><version>105abc<size>abc105</update>", {Version(105)}},
    {"NameKeepsInnerBlanksAndUmlauts", L"<update><name>Kartenpaket  Köln</update>",
     {{0, 0, L"Kartenpaket  Köln", L""}}},
};

class VersionListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(VersionListTest, GivesItsRecordsAndCode) {
  const ListCase& expected = GetParam();
  // The list text goes through the tokenizer first, so these cases cover both stages together.
  VersionListResult result = ParseVersionList(TokenizeTagText(expected.list));
  EXPECT_EQ(result.entries, expected.entries);
  EXPECT_EQ(result.code, expected.code);
}

INSTANTIATE_TEST_SUITE_P(Lists, VersionListTest, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
  std::wstring text;
  std::int32_t value;
};

// Read as the C library reads decimals; beyond 32 bits clamped to the limit.
const NumberCase kNumbers[] = {
    {L"105abc", 105},     {L"abc105", 0},          {L"-7", -7},          {L"+8", 8},
    {L"- 5", 0},          {L"-", 0},               {L"007", 7},          {L"12 34", 12},
    {L"\v\f12", 12},      {L"0x1F", 0},            {L"2147483647", kMax}, {L"2147483648", kMax},
    {L"-2147483648", kMin}, {L"-2147483649", kMin}, {L"99999999999999999999999", kMax},
    {L"١٢", 0},
};

TEST(VersionListNumberTest, VersionAndSizeReadLikeTheCLibrary) {
  for (const auto& number : kNumbers) {
    SCOPED_TRACE(ToUtf8(number.text));
    // Tokens are given by hand, so a text like "- 5" or "12 34" reaches the number reading as one
    // token; version and size read the same text.
    VersionListResult result = ParseVersionList(
        {L"<", L"update", L"<", L"version", number.text, L"<", L"size", number.text, L"</"});
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].version, number.value);
    EXPECT_EQ(result.entries[0].size, number.value);
  }
}

TEST(VersionListHashTest, Sha256FieldIsKeptAsListed) {
  const auto result = ParseVersionList(TokenizeTagText(
      L"<update><version>3<sha256>  00ff  <data>u3.zip</update><update><sha256>A<sha256>B</update>"));
  ASSERT_EQ(result.code, 0);
  ASSERT_EQ(result.entries.size(), 2u);
  EXPECT_EQ(result.entries[0].sha256, L"00ff");
  EXPECT_EQ(result.entries[0].data, L"u3.zip");
  EXPECT_EQ(result.entries[1].sha256, L"B");
}

// An updater that does not know the field skips it like any unknown tag, so a
// sha256 tag without a value must not stop this one either.
TEST(VersionListHashTest, Sha256WithoutValueIsSkippedLikeAnUnknownTag) {
  // The sha256 list and the unknown-tag list must give the same result: code 0, name N and version
  // 4, unlike a version tag without a value, which gives code 15.
  for (const wchar_t* list : {L"<update><sha256><name>N<version>4</update>", L"<update><note><name>N<version>4</update>"}) {
    const auto result = ParseVersionList(TokenizeTagText(list));
    EXPECT_EQ(result.code, 0) << ToUtf8(list);
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].name, L"N");
    EXPECT_EQ(result.entries[0].version, 4);
    EXPECT_EQ(result.entries[0].sha256, L"");
  }
}

TEST(VersionListNumberTest, FirstTokenIsNeverATagName) {
  // "update" without a preceding "<" is plain text, so version 5 falls outside any entry and only
  // the end token adds one empty record.
  EXPECT_EQ(ParseVersionList({L"update", L"<", L"version", L"5", L"</"}).entries, (std::vector{kEmpty}));
}

}  // namespace
}  // namespace tombal
