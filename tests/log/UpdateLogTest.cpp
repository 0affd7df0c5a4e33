/*
 * Checks UpdateLog, which writes a nine-line header when OpenLog is called and then writes each
 * WriteLog text to the file at once, as ISO 8859-1 with line feeds turned into CR LF. The fixture
 * opens logs in a temporary folder with FixedLogTime as the clock, so every header matches the
 * string built by Header. Tests cover the order of OpenLog, WriteLog and CloseLog, a second
 * OpenLog, the destructor, a process killed mid-run, paths that cannot be created or lie beyond
 * Latin-1, text conversion, and the English date format under a German locale.
 */
#include "log/UpdateLog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <iostream>

#include "ui/MessageCatalogue.h"
#include "platform/TextConversion.h"
#include "tests/support/FixedClock.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::FixedLogTime;
using testing::IsRegularFile;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;


// The expected header uses CR LF line ends and is followed by a blank line. The date line is
// FixedLogTime's time and the OS line is the 6 and 1 passed to OpenLog. The two parameters change
// only the version line and the update name.
std::string Header(const std::string& versionLine = "|  Online update version: 1.3\r\n",
                   const std::string& updateName = "Service update 42") {
  return "+-----------------------------------------------\r\n"
         "|  *** Update Log ***\r\n" +
         versionLine +
         "|  Module   : TOMBAL\r\n"
         "|  Version  : " +
         updateName +
         "\r\n"
         "|  Date/Time: Thu Dec 07 09:05:03 2017\r\n"
         "|  OS       : 6.1\r\n"
         "+-----------------------------------------------\r\n"
         "\r\n";
}

class UpdateLogTest : public ::testing::Test {
 protected:
  std::wstring PathOf(const std::wstring& name) const { return folder.Prefix() + name; }
  std::string BytesOf(const std::string& name) const { return ReadFileBytes(folder.Join(name)); }
  // Opens with the update name and OS values that Header assumes by default.
  int Open(const std::wstring& name) { return log.OpenLog(PathOf(name), L"Service update 42", 6, 1); }

  TempDir folder;
  UpdateLog log{FixedLogTime};
};

TEST_F(UpdateLogTest, HeaderIsNineLinesByteForByte) {
  // The header is checked before CloseLog. Umlauts become single bytes and € becomes '?', just as
  // in texts.
  EXPECT_EQ(log.OpenLog(PathOf(L"18.txt"), L"Karten für Köln €", 6, 1), 0);
  EXPECT_EQ(BytesOf("18.txt"), Header("|  Online update version: 1.3\r\n", "Karten f\xFCr K\xF6ln ?"))
      << "the header is on disk as soon as the log is opened";
}

TEST_F(UpdateLogTest, HeaderLine3InTheLanguageChosenAtOpening) {
  // The catalogue is copied and restored right after opening. A header that is still German
  // therefore shows the line was fixed when the log was opened, not when it was closed.
  MessageCatalogue english = Catalogue();
  Catalogue().SelectLanguage("deutsch");
  Open(L"18.txt");
  Catalogue() = english;
  log.CloseLog();

  EXPECT_EQ(BytesOf("18.txt"), Header("|  Online Update Version: 1.3\r\n"));
}

TEST_F(UpdateLogTest, TextsFollowTheHeaderExactlyAsWritten) {
  Open(L"18.txt");
  // Each WriteLog returns 0, and the texts are joined with nothing in between.
  EXPECT_EQ(log.WriteLog(L"Downloading ..."), 0);
  EXPECT_EQ(log.WriteLog(L" ok\r\n"), 0);
  EXPECT_EQ(log.CloseLog(), 0);

  EXPECT_EQ(BytesOf("18.txt"), Header() + "Downloading ... ok\r\n");
}

// Each text is written through at once: a run that is killed keeps its log.
TEST_F(UpdateLogTest, KilledProcessKeepsEveryTextWritten) {
  // The child writes and then kills itself with SIGKILL, so neither a destructor nor CloseLog
  // runs. Whatever is on disk was therefore written by WriteLog itself.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child never gets past kill, so only the parent runs the checks below.
  if (child == 0) {
    Open(L"18.txt");
    log.WriteLog(L"Extracting update script\r\n");
    log.WriteLog(L"Extraction ok");
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(BytesOf("18.txt"), Header() + "Extracting update script\r\nExtraction ok");
}

TEST_F(UpdateLogTest, TextsBeforeOpenLogAreDropped) {
  // Before any OpenLog, both calls return 1 and nothing is written.
  EXPECT_EQ(log.WriteLog(L"too early\r\n"), 1);
  EXPECT_EQ(log.CloseLog(), 1);
  Open(L"18.txt");
  log.CloseLog();

  EXPECT_EQ(BytesOf("18.txt"), Header());
}

TEST_F(UpdateLogTest, TextsAfterCloseLogAreDroppedAndTheNextOpenWorks) {
  Open(L"18.txt");
  log.WriteLog(L"inside\r\n");
  log.CloseLog();
  // After CloseLog, both calls return 0 even though the text is dropped.
  EXPECT_EQ(log.WriteLog(L"too late\r\n"), 0);
  EXPECT_EQ(log.CloseLog(), 0);
  Open(L"19.txt");
  log.WriteLog(L"next\r\n");
  log.CloseLog();

  EXPECT_EQ(BytesOf("18.txt"), Header() + "inside\r\n");
  EXPECT_EQ(BytesOf("19.txt"), Header() + "next\r\n");
}

TEST_F(UpdateLogTest, SecondOpenLogClosesTheFirstFileComplete) {
  Open(L"18.txt");
  log.WriteLog(L"first update\r\n");
  // The second OpenLog finishes the first file before starting the second.
  Open(L"19.txt");

  EXPECT_EQ(BytesOf("18.txt"), Header() + "first update\r\n");
  EXPECT_EQ(BytesOf("19.txt"), Header());
}

TEST_F(UpdateLogTest, DestroyingTheLogWritesOutItsTexts) {
  {
    // A local log whose destructor runs at the closing brace, with no CloseLog call.
    UpdateLog scoped{FixedLogTime};
    scoped.OpenLog(PathOf(L"18.txt"), L"Service update 42", 6, 1);
    scoped.WriteLog(L"last words");
  }
  EXPECT_EQ(BytesOf("18.txt"), Header() + "last words");
}

TEST_F(UpdateLogTest, ExistingFileIsReplaced) {
  // The longer existing file must be truncated, so none of its 4096 'o' bytes may remain after the
  // new text.
  WriteFileBytes(folder.Join("18.txt"), std::string(4096, 'o'));
  Open(L"18.txt");
  log.WriteLog(L"again\r\n");
  log.CloseLog();

  EXPECT_EQ(BytesOf("18.txt"), Header() + "again\r\n");
}

TEST_F(UpdateLogTest, FileThatCannotBeCreatedIsNoFailure) {
  // The folder named before the backslash does not exist, so the file cannot be created. Even so,
  // OpenLog, WriteLog and CloseLog all return 0, and no file appears.
  EXPECT_EQ(log.OpenLog(PathOf(L"missing\\18.txt"), L"Service update 42", 6, 1), 0);
  EXPECT_EQ(log.WriteLog(L"lost\r\n"), 0);
  EXPECT_EQ(log.CloseLog(), 0);
  EXPECT_FALSE(IsRegularFile(folder.Join("missing/18.txt")));
}

TEST_F(UpdateLogTest, PathBeyondLatin1IsCreatedUnderItsUtf8Name) {
  // The backslash in the wide path becomes '/', and the name is created as UTF-8 bytes, matching
  // the folder made with mkdir.
  ASSERT_EQ(mkdir(folder.Join("Lögs€").c_str(), 0755), 0);
  Open(L"Lögs€\\18.txt");
  log.CloseLog();

  EXPECT_EQ(BytesOf("Lögs€/18.txt"), Header());
}

struct TextCase {
  const char* name;
  std::vector<std::wstring> texts;  // written one after the other
  std::string bytes;
};

// A line feed becomes CR LF unless a CR came just before it, even when that CR ended the previous
// text, so the log carries the last character across calls. A lone CR is kept as it is. Characters
// up to U+00FF are written as one byte each; every other character becomes a single '?', and a
// surrogate pair also gives just one '?'.
const TextCase kTexts[] = {
    {"UmlautsAsSingleBytes", {L"Grüße aus Köln"}, "Gr\xFC\xDF" "e aus K\xF6ln"},
    {"Latin1Boundary", {L"\u00A0\u00FF"}, "\xA0\xFF"},
    {"BeyondLatin1AsQuestionMark", {L"5 \u20AC \u0100 \U0001F600"}, "5 ? ? ?"},
    {"LoneLineFeedBecomesCrLf", {L"a\nb\n\n"}, "a\r\nb\r\n\r\n"},
    {"CrLfNotDoubled", {L"a\r\nb\r\n"}, "a\r\nb\r\n"},
    {"CrLfAcrossTwoTexts", {L"a\r", L"\nb"}, "a\r\nb"},
    {"LineFeedStartingATextAfterText", {L"a", L"\nb"}, "a\r\nb"},
    {"LoneCarriageReturnKept", {L"a\rb"}, "a\rb"},
    {"TextsWithoutLineBreakRunOn", {L"no break", L" runs on"}, "no break runs on"},
};

// Reuses the fixture's folder and log and adds a TextCase parameter.
class UpdateLogTextTest : public UpdateLogTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(UpdateLogTextTest, WrittenAsIso8859_1WithCrLf) {
  Open(L"18.txt");
  for (const auto& text : GetParam().texts) log.WriteLog(text);
  log.CloseLog();

  EXPECT_EQ(BytesOf("18.txt"), Header() + GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, UpdateLogTextTest, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Switches the C library to German for as long as it lives: the installed
// locale if there is one, else one compiled into a temporary folder.
class GermanLocale {
 public:
  GermanLocale() {
    // Tries common names of an installed German locale. setlocale returns null for a name it does
    // not know.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE@euro", "de_DE"}) {
      if (std::setlocale(LC_ALL, name)) return;
    }
    // Otherwise compiles a German UTF-8 locale into the temporary folder with localedef and points
    // LOCPATH at it. If localedef fails, the locale is left unchanged.
    std::string command = "localedef -i de_DE -f UTF-8 " + folder_.Join("de_DE.UTF-8") + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    setenv("LOCPATH", folder_.path().c_str(), 1);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
  }
  // Resets to the "C" locale and removes LOCPATH.
  ~GermanLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }

 private:
  // Holds the compiled locale. It is destroyed after the destructor body has already reset the
  // locale.
  TempDir folder_;
};

TEST_F(UpdateLogTest, DateInEnglishWhateverTheLocale) {
  GermanLocale german;
  std::tm time = FixedLogTime();
  char localName[32];
  std::strftime(localName, sizeof localName, "%a %b", &time);
  // Reports which names the active locale gives. The test still runs either way and must still
  // find English names in the header.
  if (std::string(localName) != "Do Dez") std::cout << "No German locale; checking in \"" << localName << "\"\n";

  Open(L"18.txt");
  log.CloseLog();
  EXPECT_EQ(BytesOf("18.txt"), Header());
}

struct DateCase {
  std::tm time;
  const char* text;
};

// Fills only the fields passed in. The weekday is given directly rather than derived from the
// date. For example, Date(2017, 12, 7, 4, ...) gives tm_year 117, tm_mon 11 and tm_wday 4, which
// is expected to print as "Thu Dec 07".
std::tm Date(int year, int month, int day, int weekday, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_wday = weekday;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

TEST(FormatLogTimeTest, EnglishNamesAndTwoDigitFields) {
  // The cases cover zero-padded day, hour, minute and second, midnight at the start of a year, and
  // a leap day.
  const DateCase dates[] = {
      {Date(2017, 12, 7, 4, 9, 5, 3), "Thu Dec 07 09:05:03 2017"},
      {Date(2017, 1, 1, 0, 0, 0, 0), "Sun Jan 01 00:00:00 2017"},
      {Date(2000, 2, 29, 2, 23, 59, 59), "Tue Feb 29 23:59:59 2000"},
      {Date(2024, 6, 15, 6, 12, 30, 45), "Sat Jun 15 12:30:45 2024"},
  };
  for (const auto& date : dates) EXPECT_EQ(FormatLogTime(date.time), date.text);
}

}  // namespace
}  // namespace tombal
