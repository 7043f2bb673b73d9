// Keys, pauses and the prompted line input.
#include "support/scripted_machine.h"

using testsupport::rowTrim;

namespace {
// Drives pauses, single key reads and the line input of m from a scripted keyboard that has its
// own clock. The tests queue keys and passing time on keys, call m, then compare the answer, the
// clock and the rows shown.
class KeyboardTest : public testsupport::ScriptedMachine {};
}  // namespace

TEST_F(KeyboardTest, PauseEndsAtAKeyPressedDuringItAndLeavesIt) {
    // The key comes 0.5 s into a 2 s pause, so the clock must stop at 0.5, and inkey must still
    // find the key afterwards.
    keys.elapse(0.5).type("q");
    m.pause(2);
    EXPECT_DOUBLE_EQ(keys.now(), 0.5);
    EXPECT_EQ(m.inkey(), "q");
}

TEST_F(KeyboardTest, PauseRunsOutWithoutAKey) {
    keys.elapse(5);
    m.pause(2);
    EXPECT_DOUBLE_EQ(keys.now(), 2);
    EXPECT_EQ(m.inkey(), "");
}

TEST_F(KeyboardTest, KeysAlreadyWaitingDoNotEndAPause) {
    // Unlike type, preload puts the key in the buffer before the pause starts, so the pause runs
    // its full 2 of the 3 scripted seconds.
    keys.preload("a");
    keys.elapse(3);
    m.pause(2);
    EXPECT_DOUBLE_EQ(keys.now(), 2);
    EXPECT_EQ(m.inkey(), "a");
}

TEST_F(KeyboardTest, NegativePauseIsErrorFiveAndWaitsNot) {
    std::vector<int> raised;
    m.setErrorHandler([&](int n) { raised.push_back(n); });
    keys.type("k");
    m.pause(-1);
    EXPECT_EQ(raised, std::vector<int>{5});
    // No wait at all shows that the value was refused before the keyboard was consulted, not that
    // the waiting k cut the pause short.
    EXPECT_EQ(keys.waits(), 0u);
    EXPECT_DOUBLE_EQ(keys.now(), 0);
}

TEST_F(KeyboardTest, FunctionKeysAreZeroAndScanCode) {
    keys.key(screenlib::scanKey(screenlib::scan::F1)).type("x");
    // The length 2 is needed: built from the pointer alone, the string would end at its leading
    // NUL and be empty. The semicolon is character 59, the scan code of F1.
    EXPECT_EQ(m.getKey(), std::string("\0;", 2));
    EXPECT_EQ(m.getKey(), "x");
}

TEST_F(KeyboardTest, LineInputAnswers) {
    struct Case {
        const char* typed;
        const char* answer;
    };
    // Blanks around an unquoted answer go, a quoted one keeps its own and loses what follows the
    // closing quote, and a backspace with nothing typed does nothing.
    const Case cases[] = {
        {"  921015.LNH  \r", "921015.LNH"},
        {"\r", ""},
        {"   \r", ""},
        {"\" a,b \" rest\r", " a,b "},
        {"abx\bc\r", "abc"},
        {"\b\bab\r", "ab"},
    };
    for (const auto& c : cases) {
        keys.type(c.typed);
        EXPECT_EQ(m.input("Q"), c.answer) << c.typed;
    }
}

TEST_F(KeyboardTest, LineInputShowsPromptAndRedoesAnAnswerWithAComma) {
    m.locate(15, 7);
    keys.type("a,b\r").type("ok\r");
    EXPECT_EQ(m.input("Name"), "ok");
    EXPECT_EQ(rowTrim(shown(), 15), "      Name? a,b");
    EXPECT_EQ(rowTrim(shown(), 16), "Redo from start");
    EXPECT_EQ(rowTrim(shown(), 17), "Name? ok");
    EXPECT_EQ(m.screen().row(), 18);
}

TEST_F(KeyboardTest, LineInputTakesAtMost255Characters) {
    keys.type(std::string(300, 'x') + "\r");
    EXPECT_EQ(m.input("").size(), 255u);
}

TEST_F(KeyboardTest, LineInputBackspaceErasesAcrossTheRowEnd) {
    // "Name? " and 74 characters fill row 5; the 75th wraps to row 6.
    m.locate(5, 1);
    // 6 + 73 characters reach column 79, so y takes column 80 and z wraps. The three backspaces
    // remove z, y and one a, which leaves 72 before the b.
    keys.type(std::string(73, 'a') + "yz\b\b\bb\r");
    EXPECT_EQ(m.input("Name"), std::string(72, 'a') + "b");
    EXPECT_EQ(rowTrim(shown(), 5), "Name? " + std::string(72, 'a') + "b");
    EXPECT_EQ(rowTrim(shown(), 6), "");

    // On row 24 the wrap scrolls the screen; the erasing follows the text up.
    m.locate(24, 1);
    // 3 + 78 characters are one more than a row holds, so the last c scrolls the prompt from row
    // 24 to row 23.
    keys.type(std::string(78, 'c') + "\b\bd\r");
    EXPECT_EQ(m.input("Q"), std::string(76, 'c') + "d");
    EXPECT_EQ(rowTrim(shown(), 23), "Q? " + std::string(76, 'c') + "d");
    EXPECT_EQ(rowTrim(shown(), 24), "");
}
