/*
 * Checks that a journal written through UpdateJournal on an in-memory platform reads back through
 * ReadJournal with its version, its name and its records in the order they were written, and that
 * Finish makes a later read report Absent. The second test reads handwritten journal texts. A last
 * record with no line end is dropped while the rest still count. A missing name line, a version
 * with trailing letters, an unknown record word, a step value of "%4" or a wrong first line each
 * make the whole journal Unreadable.
 */
#include "engine/UpdateJournal.h"

#include <gtest/gtest.h>

#include "tests/support/MemoryPlatform.h"

namespace tombal::testing {
namespace {

// Data folder prefix; the journal itself lives at /data/Update/Update.journal, as the second test
// writes it.
const std::wstring kData = L"/data/";

TEST(UpdateJournalTest, RecordsReadBackInOrderWithLineEndsInNames) {
  MemoryPlatform platform;
  // The journal is written inside the Update subfolder, so that folder exists before Begin.
  platform.AddFolder(L"/data/Update");
  UpdateJournal journal(platform, kData);
  // The name mixes a non-ASCII letter, a percent sign and a CR LF, which must all survive a
  // line-based file and come back unchanged.
  ASSERT_TRUE(journal.Begin(42, L"Update 42 \u00FC 100%\r\n"));
  ASSERT_TRUE(journal.StepStarts(1));
  // Holds a backslash and the literal text "%0A"; it must read back verbatim, not turned into a
  // line feed.
  ASSERT_TRUE(journal.FileWillBeAdded(L"/data/a b\\%0A.dat"));
  ASSERT_TRUE(journal.FolderWillBeRemoved(L"/data/old"));

  JournalContents contents;
  ASSERT_EQ(ReadJournal(platform, kData, contents), JournalState::Found);
  EXPECT_EQ(contents.version, 42);
  EXPECT_EQ(contents.name, L"Update 42 \u00FC 100%\r\n");
  ASSERT_EQ(contents.records.size(), 3u);
  EXPECT_EQ(contents.records[0].kind, JournalRecord::Kind::Step);
  EXPECT_EQ(contents.records[0].value, L"1");
  EXPECT_EQ(contents.records[1].kind, JournalRecord::Kind::FileAdded);
  EXPECT_EQ(contents.records[1].value, L"/data/a b\\%0A.dat");
  EXPECT_EQ(contents.records[2].kind, JournalRecord::Kind::FolderRemoved);

  // After Finish the same read reports Absent, not Found with no records.
  ASSERT_TRUE(journal.Finish());
  EXPECT_EQ(ReadJournal(platform, kData, contents), JournalState::Absent);
}

TEST(UpdateJournalTest, RecordCutShortIsIgnoredAndDamageIsNoticed) {
  struct Case {
    const char* text;
    JournalState state;
    std::size_t records;
  };
  // Each case gives the journal text, the expected state and the record count, which is only
  // checked when the state is Found.
  const Case cases[] = {
      {"TOMBAL update journal\r\nupdate 7\r\nname U\r\nstep 1\r\nfile-added /data/x", JournalState::Found, 1},
      {"TOMBAL update journal\r\nupdate 7\r\nname U\r\n", JournalState::Found, 0},
      {"TOMBAL update journal\r\nupdate 7\r\n", JournalState::Unreadable, 0},
      {"TOMBAL update journal\r\nupdate 7x\r\nname U\r\n", JournalState::Unreadable, 0},
      {"TOMBAL update journal\r\nupdate 7\r\nname U\r\nmoved /data/x\r\n", JournalState::Unreadable, 0},
      {"TOMBAL update journal\r\nupdate 7\r\nname U\r\nstep %4\r\n", JournalState::Unreadable, 0},
      {"something else\r\nupdate 7\r\nname U\r\n", JournalState::Unreadable, 0},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    MemoryPlatform platform;
    platform.AddFile(L"/data/Update/Update.journal", testCase.text);
    JournalContents contents;
    EXPECT_EQ(ReadJournal(platform, kData, contents), testCase.state);
    if (testCase.state == JournalState::Found) {
      EXPECT_EQ(contents.records.size(), testCase.records);
    }
  }
}

}  // namespace
}  // namespace tombal::testing
