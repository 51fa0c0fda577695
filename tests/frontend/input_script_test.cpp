// The step scripts' reader: every step with its arguments, comments and blank lines skipped, a
// bad line refused with its number and the reason, steps written back read the same.
#include "frontend/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// For scripts that must be good. A refused script fails the test here with the reader's error but
// still returns, so callers check the step count before they index the result.
std::vector<SCRIPT_STEP> Read(const std::string& text) {
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    EXPECT_TRUE(ReadInputScript(text, steps, error)) << error;
    return steps;
}

TEST(InputScript, EveryStepWithItsArguments) {
    const std::vector<SCRIPT_STEP> steps = Read(
        "# a comment\n"
        "\n"
        "wait-scene 5\r\n"
        "  wait-scene 1 60  \n"
        "expect-mode 5\n"
        "click 57\n"
        "click 57 3 4\n"
        "dclick 52\n"
        "hold 60\n"
        "release -5 10000\n"
        "click-at 10 20\n"
        "right-click 30 40\n"
        "drag 1 2 300 400\n"
        "button 2\n"
        "pick 52 Duel of the  two\n"
        "pick 52 #3\n"
        "set-text 70 Игрок один\n"
        "set-text 70\n"
        "type hello world\n"
        "key Left Shift\n"
        "expect 7 visible\n"
        "expect 7 disabled\n"
        "expect 4 text=Player 2\n"
        "ticks 240\n"
        "shot main-menu_1.x\n"
        "quit\n");
    // 26 lines less the comment and the blank one. The assertion is fatal because fixed indexes up
    // to 23 follow.
    ASSERT_EQ(steps.size(), 24u);
    EXPECT_EQ(steps[0].verb, ScriptVerb::kWaitScene);
    EXPECT_EQ(steps[0].number, 5);
    // No seconds were given, so the default wait stands; the next step names its own 60.
    EXPECT_EQ(steps[0].seconds, kScriptDefaultWait);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].seconds, 60);
    // `at` tells a click with a point from one without: "click 57" against "click 57 3 4".
    EXPECT_FALSE(steps[3].at);
    EXPECT_TRUE(steps[4].at);
    EXPECT_EQ(steps[4].x, 3);
    EXPECT_EQ(steps[7].y, 10000);
    EXPECT_EQ(steps[10].x2, 300);
    EXPECT_EQ(steps[11].number, 2);
    // The two spaces inside the text survive; the rest of the line is not split into words.
    EXPECT_EQ(steps[12].text, "Duel of the  two");
    // A pick by text leaves the number 0, while "#3" sets the number and leaves the text empty.
    EXPECT_EQ(steps[12].number, 0);
    EXPECT_EQ(steps[13].number, 3);
    EXPECT_TRUE(steps[13].text.empty());
    EXPECT_EQ(steps[14].text, "Игрок один");
    // set-text may go without a text, unlike type, which is refused without one.
    EXPECT_TRUE(steps[15].text.empty());
    EXPECT_EQ(steps[17].text, "Left Shift");
    EXPECT_EQ(steps[19].expectation, ScriptExpectation::kDisabled);
    EXPECT_EQ(steps[20].expectation, ScriptExpectation::kText);
    EXPECT_EQ(steps[20].text, "Player 2");
    EXPECT_EQ(steps[21].number, 240);
    EXPECT_EQ(steps[23].verb, ScriptVerb::kQuit);

    // Written back, the steps read the same.
    std::string again;
    for (const SCRIPT_STEP& s : steps) again += FormatScriptStep(s) + "\n";
    std::vector<SCRIPT_STEP> reread = Read(again);
    ASSERT_EQ(reread.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        reread[i].line = steps[i].line;
        EXPECT_EQ(reread[i], steps[i]) << FormatScriptStep(steps[i]);
    }
}

TEST(InputScript, ABadLineRefusesTheScript) {
    // `reason` is a fragment to be found in the error, not the whole message.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"jump 3", "no step"},
        {"click", "id"},
        {"click 70000", "id"},
        {"click 5 1", "point"},
        {"click 5 1 2 3", "more arguments"},
        {"click-at 20001 0", "point"},
        {"wait-scene", "scene"},
        {"wait-scene 5 0", "seconds"},
        {"expect-mode x", "mode"},
        {"button 0", "button"},
        {"ticks -1", "tick"},
        {"ticks 10000001", "tick"},
        {"type", "text"},
        {"type \xC3\x28", "UTF-8"},
        {"type \xE2\x82\xAC\xF0\x9F\x98\x80", "UTF-8"},  // an emoji the code page lacks
        {"key NoSuchKey", "no key"},
        {"expect 5 shown", "expect what"},
        {"shot ../up", "plain name"},
        {"shot a/b", "plain name"},
        {"shot .hidden", "plain name"},
        {"shot", "plain name"},
        {"pick 5", "text"},
        {"quit now", "more arguments"},
    };
    for (const auto& c : cases) {
        std::vector<SCRIPT_STEP> steps;
        std::string error;
        // The bad line is always the third, after a good step and a comment. The good step must
        // not be left in `steps`, and the quit before it does not end the reading.
        EXPECT_FALSE(ReadInputScript(std::string("quit\n# fine\n") + c.text + "\nquit\n", steps, error)) << c.text;
        EXPECT_TRUE(steps.empty());
        // rfind from position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    // One byte over the limit. The text is a single comment line, so only its size can refuse it.
    EXPECT_FALSE(ReadInputScript(std::string(kScriptMaxBytes + 1, '#'), steps, error));
    std::string many;
    // The `<=` makes one step more than the limit.
    for (size_t i = 0; i <= kScriptMaxSteps; ++i) many += "quit\n";
    EXPECT_FALSE(ReadInputScript(many, steps, error));
    EXPECT_NE(error.find("more than"), std::string::npos);
    // An empty script is a good one without steps, even right after refusals with the same `steps`
    // and `error`.
    EXPECT_TRUE(ReadInputScript("", steps, error));
    EXPECT_TRUE(steps.empty());
}

TEST(InputScript, PlainOutputNames) {
    for (const char* good : {"a", "menu-1", "x_y.z", "A9"}) EXPECT_TRUE(IsPlainOutputName(good)) << good;
    for (const char* bad : {"", ".", "..", ".x", "a/b", "a\\b", "a b", "a:b", "\x01"})
        EXPECT_FALSE(IsPlainOutputName(bad)) << bad;
    // The letter is fine by itself, so here the length alone refuses the name.
    EXPECT_FALSE(IsPlainOutputName(std::string(65, 'a')));
}

}  // namespace
