/*
 * Checks ParseUpdateScript, which turns tag tokens into update steps, each holding a command, an
 * object type and a value, plus a result code. Every case in kScripts is tokenized by
 * TokenizeTagText and parsed, and both the steps and the code are compared. The numbered comments
 * in the table group the cases by the rule they pin down. The equality and print helpers let
 * GoogleTest compare steps and show them in failure messages.
 */
#include "formats/UpdateScript.h"

#include <gtest/gtest.h>

#include <ostream>

#include "formats/TagTokenizer.h"
#include "platform/TextConversion.h"

namespace tombal {

// All three fields must match. EXPECT_EQ on vectors of steps relies on this.
bool operator==(const UpdateStep& a, const UpdateStep& b) {
  return a.command == b.command && a.objectType == b.objectType && a.value == b.value;
}

// GoogleTest calls PrintTo to show a step in a failure message. The wide fields are converted to
// UTF-8 for the stream.
void PrintTo(const UpdateStep& step, std::ostream* out) {
  *out << "{" << ToUtf8(step.command) << ", " << ToUtf8(step.objectType) << ", " << ToUtf8(step.value) << "}";
}

namespace {

// resultCode defaults to ScriptOk, so only the cases that expect a fault name one.
struct ScriptCase {
  const char* name;
  std::wstring script;
  std::vector<UpdateStep> steps;
  std::int32_t resultCode = ScriptOk;
};

// Steps keep the order of the script. Version and restart_update carry no object type, so their
// objectType is empty, and restart_update also has an empty value. Names must match exactly, with
// no attributes and no self-closing form.
const ScriptCase kScripts[] = {
    {"Empty", L"", {}},
    {"NoCommandNames", L"<script><note>add</note><file>x</file></script>", {}},
    {"EveryCommand",
     L"<script>\r\n"
     L"  // steps in order\r\n"
     L"  <add><file>%usr%\\maps\\new.map</file></add>\r\n"
     L"  <replace><file>%sys%\\data\\table.dat</file></replace>\r\n"
     L"  <remove><folder>%usr%\\maps\\old</folder></remove>\r\n"
     L"  <execute><file>%sys%\\tools\\setup.exe /quiet</file></execute>\r\n"
     L"  <version>12</version>\r\n"
     L"  <restart_update></restart_update>\r\n"
     L"</script>\r\n",
     {{L"add", L"file", L"%usr%\\maps\\new.map"},
      {L"replace", L"file", L"%sys%\\data\\table.dat"},
      {L"remove", L"folder", L"%usr%\\maps\\old"},
      {L"execute", L"file", L"%sys%\\tools\\setup.exe /quiet"},
      {L"version", L"", L"12"},
      {L"restart_update", L"", L""}}},
    {"NoRootElementNeeded", L"<add><folder>%usr%\\new</folder></add>", {{L"add", L"folder", L"%usr%\\new"}}},
    // 1: the first closing tag after the object's text ends the command.
    {"OneObjectPerCommand", L"<add><file>a</file><file>b</file></add>", {{L"add", L"file", L"a"}}},
    // 2: a closing tag before the object cancels the command.
    {"ClosingTagBeforeObjectCancels", L"<add><note>x</note><file>p</file></add>", {}},
    {"ClosingTagBeforeObjectCancelsOnlyThatCommand",
     L"<add></add><file>p</file><replace><file>q</file></replace>",
     {{L"replace", L"file", L"q"}}},
    // 3: command names before the object are ignored.
    {"NestedCommandIgnored", L"<add><replace><file>p</file></replace></add>", {{L"add", L"file", L"p"}}},
    {"TextBeforeObjectIgnored", L"<add>note<file>p</file></add>", {{L"add", L"file", L"p"}}},
    // 4: objects outside a command and loose text are ignored.
    {"ObjectOutsideCommandIgnored", L"<file>a</file><folder>b</folder><add><file>c</file></add>",
     {{L"add", L"file", L"c"}}},
    {"CommandNameAsTextIgnored", L"<note>add</note><file>p</file><x>version</x><y>q</y>", {}},
    {"ObjectNameAsTextIgnored", L"<add>file<x>p</x></add>", {}},
    // 5: restart_update is a step as soon as its tag is read; its content is ordinary script.
    {"RestartContentIsScript", L"<restart_update><add><file>p</file></add></restart_update>",
     {{L"restart_update", L"", L""}, {L"add", L"file", L"p"}}},
    {"RestartBetweenObjectAndCommandIgnored", L"<add><restart_update><file>p</file></add>",
     {{L"add", L"file", L"p"}}},
    // 6: a tag where a value is required stops with 15; earlier steps stay.
    {"EmptyObject", L"<add><file></file></add>", {}, TagValueMissing},
    {"EmptyVersion", L"<version></version>", {}, TagValueMissing},
    {"NestedElementInObject", L"<add><file><b>x</b></file></add>", {}, TagValueMissing},
    {"StepsBeforeTheFaultKept", L"<add><file>a</file></add><remove><file></file></remove>",
     {{L"add", L"file", L"a"}}, TagValueMissing},
    {"NothingReadAfterTheFault", L"<version><add><file>a</file></add>", {}, TagValueMissing},
    // 7: an unfinished command at the end gives no step and no error.
    {"CutOffAfterObjectTag", L"<add><file>a</file></add><add><file>", {{L"add", L"file", L"a"}}},
    {"CutOffAfterCommandTag", L"<add><file>a</file></add><replace>", {{L"add", L"file", L"a"}}},
    {"CutOffAfterVersionTag", L"<version>", {}},
    // 8: values as the reader gives them, unchecked.
    {"ValueTrimmedInnerBlanksKept", L"<execute><file>  %sys%\\a b.exe  /x  \r\n</file></execute>",
     {{L"execute", L"file", L"%sys%\\a b.exe  /x"}}},
    {"ValueNotChecked", L"<remove><file>C:\\Windows</file></remove>", {{L"remove", L"file", L"C:\\Windows"}}},
    {"VersionTextKeptAsItIs", L"<version>12a b</version>", {{L"version", L"", L"12a b"}}},
    // Names compared exactly.
    {"CommandCaseMatters", L"<Add><file>a</file></Add><VERSION>3</VERSION>", {}},
    {"ObjectCaseMatters", L"<add><FILE>a</FILE></add>", {}},
    {"SelfClosingRestartNotRecognised", L"<restart_update/>", {}},
    {"NameWithAttributeNotRecognised", L"<add><file type=x>a</file></add>", {}},
};

class UpdateScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(UpdateScriptTest, GivesItsStepsAndResultCode) {
  const ScriptCase& expected = GetParam();
  // Goes through the real tokenizer, so the cases can be written as script text instead of token
  // lists.
  UpdateScript script = ParseUpdateScript(TokenizeTagText(expected.script));
  EXPECT_EQ(script.steps, expected.steps);
  EXPECT_EQ(script.resultCode, expected.resultCode);
}

INSTANTIATE_TEST_SUITE_P(Scripts, UpdateScriptTest, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// A name counts as a tag name only right after a "<" token. A leading "restart_update" with no "<"
// before it gives nothing, while the same name after "<" gives one step.
TEST(UpdateScriptTokensTest, FirstTokenIsNeverATagName) {
  EXPECT_TRUE(ParseUpdateScript({L"restart_update", L"<", L"x"}).steps.empty());
  EXPECT_EQ(ParseUpdateScript({L"<", L"restart_update"}).steps.size(), 1u);
}

}  // namespace
}  // namespace tombal
