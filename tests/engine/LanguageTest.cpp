/*
 * Checks how ReadLanguage picks the message catalogue from TOMBAL.INI in the data folder and then
 * tells the window to apply it. Each parameterised case writes one file and runs ReadLanguage. It
 * then compares every message text with a plain English or German catalogue. The recording window
 * shows that ApplyLanguage ran once and already saw the new title. A missing file returns 1 and
 * leaves both the catalogue and the window untouched.
 */
#include <gtest/gtest.h>

#include "ui/MessageCatalogue.h"
#include "engine/LocalConfig.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRecorder.h"

namespace tombal {
namespace {

using testing::FakePlatform;
using testing::TempDir;
using testing::WindowRecorder;

// Also notes the title the window would take when told to apply the language.
class TitleRecorder : public WindowRecorder {
 public:
  void ApplyLanguage() override {
    WindowRecorder::ApplyLanguage();
    // Reads the title at the moment of the call, so a catalogue switched only after ApplyLanguage
    // would show up here as the English title.
    titles.push_back(Msg(MsgWindowTitle));
  }
  std::vector<std::wstring> titles;
};

MessageCatalogue English() { return MessageCatalogue(); }

MessageCatalogue German() {
  MessageCatalogue german;
  german.SelectLanguage("deutsch");
  return german;
}

// Walks every key from 0 up to MessageKeyCount, so two catalogues match only when all their texts
// agree.
bool SameTexts(const MessageCatalogue& a, const MessageCatalogue& b) {
  for (int key = 0; key < MessageKeyCount; ++key)
    if (a.Text(MessageKey(key)) != b.Text(MessageKey(key))) return false;
  return true;
}

// The switch to German is process-wide; every case leaves English behind.
class LanguageTest : public ::testing::Test {
 protected:
  void TearDown() override { Catalogue() = saved_; }

  TempDir dir;
  FakePlatform platform;
  TitleRecorder window;

 private:
  // Initialised when gtest constructs the fixture, before the test body can switch languages.
  MessageCatalogue saved_ = Catalogue();
};

struct LanguageCase {
  const char* name;
  std::string content;
  bool german;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

// Per these cases, a match needs the key at the very start of a line, spelled case for case, with
// a value beginning with deutsch, and the first match wins. With 91 filler bytes the first 99-byte
// piece ends right after Sprache= (91 + 8 = 99), so the key is split and ignored. With 99 filler
// bytes the key starts a fresh piece.
const LanguageCase kLanguageCases[] = {
    {"OnlyLine", "Sprache=deutsch\r\n", true},
    {"AmongOtherLines", "[Allgemein]\r\nFarbe=blau\r\nSprache=deutsch\r\nTon=an\r\n", true},
    {"LastLineWithoutLineEnd", "Farbe=blau\r\nSprache=deutsch", true},
    {"LettersAfterTheWord", "Sprache=deutschland\r\n", true},
    {"SeveralMatchingLines", "Sprache=deutsch\r\nSprache=deutsch\r\n", true},
    {"LaterOtherLanguageDoesNotSwitchBack", "Sprache=deutsch\r\nSprache=englisch\r\n", true},
    {"TailOfALongLine", std::string(99, '#') + "Sprache=deutsch\r\n", true},
    {"LeadingSpace", " Sprache=deutsch\r\n", false},
    {"SmallKey", "sprache=deutsch\r\n", false},
    {"CapitalWord", "Sprache=Deutsch\r\n", false},
    {"OtherLanguage", "Sprache=englisch\r\n", false},
    {"WordCutShort", "Sprache=deutsc", false},
    {"KeyInsideALine", "Alt=Sprache=deutsch\r\n", false},
    {"SplitAcrossPieces", std::string(91, '#') + "Sprache=deutsch\r\n", false},
    {"EmptyFile", "", false},
};

class LanguageFileTest : public LanguageTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageFileTest, SelectsLanguageThenAppliesIt) {
  testing::WriteFileBytes(dir.Join("TOMBAL.INI"), GetParam().content);
  const MessageCatalogue expected = GetParam().german ? German() : English();

  // Returns 0 whenever the file could be read, even if it names no language.
  EXPECT_EQ(ReadLanguage(platform, dir.Prefix(), window), 0);

  EXPECT_TRUE(SameTexts(Catalogue(), expected));
  // ApplyLanguage runs exactly once, even when the file leaves English in place.
  EXPECT_EQ(window.calls, std::vector<std::wstring>{L"ApplyLanguage"});
  EXPECT_EQ(window.titles, std::vector<std::wstring>{expected.Text(MsgWindowTitle)});
}

INSTANTIATE_TEST_SUITE_P(Files, LanguageFileTest, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageTest, MissingFileLeavesEnglishAndTheWindowAlone) {
  EXPECT_EQ(ReadLanguage(platform, dir.Prefix(), window), 1);
  EXPECT_TRUE(SameTexts(Catalogue(), English()));
  EXPECT_TRUE(window.calls.empty());
}

}  // namespace
}  // namespace tombal
