// A terminal's key sequences: its bytes decoded into PC keys and PC keys
// encoded for a program on a terminal; the keys' names.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "screenlib/key_sequences.h"

namespace {

using screenlib::Key;
using screenlib::KeyDecoder;
using screenlib::scanKey;

std::string show(const std::vector<Key>& keys) {
    std::string out;
    for (const Key& k : keys) {
        if (!out.empty()) out += ' ';
        if (k.size() == 2 && k[0] == '\0') {
            out += "scan" + std::to_string(static_cast<unsigned char>(k[1]));
        } else {
            for (unsigned char c : k) out += std::to_string(c);
        }
    }
    return out;
}

// Feeds each chunk in turn, then flushes when asked (no further byte comes).
std::vector<Key> decode(const std::vector<std::string>& chunks, bool flush, KeyDecoder d = KeyDecoder{}) {
    std::deque<Key> out;
    for (const auto& c : chunks) d.feed(c);
    if (flush) d.flush();
    d.take(out);
    return {out.begin(), out.end()};
}

Key ch(int c) { return Key(1, static_cast<char>(c)); }

struct Case {
    const char* what;
    std::string bytes;
    std::vector<Key> keys;
};

TEST(KeyDecoder, SequencesGiveThePcKeys) {
    using namespace screenlib::scan;
    const std::vector<Case> cases = {
        {"plain characters", "aZ1 ", {ch('a'), ch('Z'), ch('1'), ch(' ')}},
        {"Enter, Tab, Backspace as DEL and as BS", "\r\t\x7f\b", {ch(13), ch(9), ch(8), ch(8)}},
        {"control keys are keys (Ctrl-C, Ctrl-J)", "\x03\n", {ch(3), ch(10)}},
        {"Ctrl-@ as the PC gives it", std::string(1, '\0'), {scanKey(3)}},
        {"cursor keys, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {scanKey(Up), scanKey(Down), scanKey(Right), scanKey(Left)}},
        {"cursor keys, application mode", "\x1bOA\x1bOD", {scanKey(Up), scanKey(Left)}},
        {"modifiers are not told apart", "\x1b[1;5A\x1b[1;2D", {scanKey(Up), scanKey(Left)}},
        {"Home and End, xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {scanKey(Home), scanKey(End), scanKey(Home), scanKey(End)}},
        {"Home and End, tmux and the console", "\x1b[1~\x1b[4~", {scanKey(Home), scanKey(End)}},
        {"Home and End, rxvt", "\x1b[7~\x1b[8~\x1b[7^", {scanKey(Home), scanKey(End), scanKey(Home)}},
        {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {scanKey(Ins), scanKey(Del), scanKey(PgUp), scanKey(PgDn)}},
        {"F1-F4, xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {scanKey(59), scanKey(60), scanKey(61), scanKey(62)}},
        {"F1-F4 with modifiers", "\x1b[1;2P\x1bO5S", {scanKey(59), scanKey(62)}},
        {"F1-F5, vt220", "\x1b[11~\x1b[15~", {scanKey(59), scanKey(63)}},
        {"F6-F12", "\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {scanKey(64), scanKey(68), scanKey(F11), scanKey(F12)}},
        {"F1-F5, Linux console", "\x1b[[A\x1b[[E", {scanKey(59), scanKey(63)}},
        {"Shift-Tab", "\x1b[Z", {scanKey(ShiftTab)}},
        {"Alt and a letter or digit", "\x1bx\x1bQ\x1b" "1\x1b" "0", {scanKey(45), scanKey(16), scanKey(120), scanKey(129)}},
        {"keypad in application mode", "\x1bOM\x1bOp\x1bOk", {ch(13), ch('0'), ch('+')}},
        {"Esc then a character that starts nothing", "\x1b.", {ch(27), ch('.')}},
        {"two Escs: the first is complete at once", "\x1b\x1b", {ch(27)}},
        {"unknown and private sequences mean nothing", "\x1b[99~\x1b[200~\x1b[?1;2c\x1b[<0;3;4Ma",
         {ch('a')}},
        // No terminal sends these; a number past any key's is cut off, never wrapped into a key's number.
        {"an over-long parameter means nothing", "\x1b[99999999999~\x1b[4294967299~\x1b[1;99999999999Ab",
         {ch('b')}},
        {"UTF-8 that the PC set has", "\xc3\xa9\xe2\x95\x94\xc2\xa0", {ch(130), ch(201), ch(255)}},
        {"UTF-8 that it lacks is dropped", "\xe2\x82\xac" "b\xf0\x9f\x98\x80", {ch('b')}},
        {"broken UTF-8 is dropped, the rest kept", "\xc3z\xff\x80y", {ch('z'), ch('y')}},
    };
    for (const Case& c : cases) EXPECT_EQ(show(decode({c.bytes}, false)), show(c.keys)) << c.what;
}

TEST(KeyDecoder, HeldSequencesWaitForTheRestOrTheFlush) {
    using namespace screenlib::scan;
    // Nothing comes out while a sequence may still grow.
    for (std::string held : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\xe2\x95"}) {
        KeyDecoder d;
        d.feed(held);
        EXPECT_TRUE(d.pending()) << show({held});
        EXPECT_FALSE(d.hasKeys()) << show({held});
    }
    // Split across reads, a sequence is one key.
    EXPECT_EQ(show(decode({"\x1b", "[", "1", "5~"}, false)), show({scanKey(63)}));
    EXPECT_EQ(show(decode({"\xe2", "\x95", "\x94"}, false)), show({ch(201)}));
    // When nothing more comes: a lone Esc is Esc at once, Esc and "[" are two keys,
    // Esc and "O" is Alt-O, a cut-off sequence or character is nothing.
    const std::vector<Case> flushed = {
        {"lone Esc", "\x1b", {ch(27)}},
        {"Esc after keys", "ab\x1b", {ch('a'), ch('b'), ch(27)}},
        {"Esc [", "\x1b[", {ch(27), ch('[')}},
        {"Esc O", "\x1bO", {scanKey(24)}},
        {"cut-off sequence", "\x1b[1;5", {}},
        {"cut-off UTF-8", "\xe2\x95", {}},
    };
    for (const Case& c : flushed) EXPECT_EQ(show(decode({c.bytes}, true)), show(c.keys)) << c.what;
    // After the flush the decoder starts clean.
    KeyDecoder d;
    d.feed("\x1b");
    d.flush();
    d.feed("\x1b[A");
    std::deque<Key> out;
    d.take(out);
    EXPECT_EQ(show({out.begin(), out.end()}), show({ch(27), scanKey(Up)}));
    EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, SingleByteLocaleMapsThroughItsCharacterSet) {
    // Latin-1: each byte is its own code point.
    KeyDecoder latin1([](unsigned char b) -> char32_t { return b; });
    EXPECT_EQ(show(decode({"\xe9\xa3q\x80"}, false, latin1)), show({ch(130), ch(156), ch('q')}));
}

// What a child program on a terminal reads for each PC key, and that the decoder
// reads it back as the same key.
TEST(KeySequences, EncodedKeysDecodeBackToThemselves) {
    using namespace screenlib::scan;
    struct Pair {
        const char* what;
        Key key;
        std::string bytes;
    };
    const std::vector<Pair> pairs = {
        {"a letter", ch('q'), "q"},
        {"Enter", ch(13), "\r"},
        {"Esc", ch(27), "\x1b"},
        {"Ctrl-C", ch(3), "\x03"},
        {"Backspace as the erase character", ch(8), "\x7f"},
        {"a PC character beyond ASCII", ch(130), "\xc3\xa9"},
        {"a line-drawing character", ch(201), "\xe2\x95\x94"},
        {"the no-break space", ch(255), "\xc2\xa0"},
        {"Up", scanKey(Up), "\x1b[A"},
        {"Down", scanKey(Down), "\x1b[B"},
        {"Right", scanKey(Right), "\x1b[C"},
        {"Left", scanKey(Left), "\x1b[D"},
        {"Home", scanKey(Home), "\x1b[H"},
        {"End", scanKey(End), "\x1b[F"},
        {"Ins", scanKey(Ins), "\x1b[2~"},
        {"Del", scanKey(Del), "\x1b[3~"},
        {"PgUp", scanKey(PgUp), "\x1b[5~"},
        {"PgDn", scanKey(PgDn), "\x1b[6~"},
        {"F1", scanKey(F1), "\x1bOP"},
        {"F2", scanKey(F1 + 1), "\x1bOQ"},
        {"F3", scanKey(F1 + 2), "\x1bOR"},
        {"F4", scanKey(F1 + 3), "\x1bOS"},
        {"F5", scanKey(F1 + 4), "\x1b[15~"},
        {"F6", scanKey(F1 + 5), "\x1b[17~"},
        {"F7", scanKey(F1 + 6), "\x1b[18~"},
        {"F8", scanKey(F1 + 7), "\x1b[19~"},
        {"F9", scanKey(F1 + 8), "\x1b[20~"},
        {"F10", scanKey(F1 + 9), "\x1b[21~"},
        {"F11", scanKey(F11), "\x1b[23~"},
        {"F12", scanKey(F12), "\x1b[24~"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(show({screenlib::encodeKey(p.key)}), show({p.bytes}));
        EXPECT_EQ(show(decode({p.bytes}, true)), show({p.key}));
    }
    // Keys a child program is not sent: those without a terminal sequence here.
    for (const Key& k : {scanKey(ShiftTab), scanKey(45), scanKey(3), Key("ab"), Key()})
        EXPECT_EQ(screenlib::encodeKey(k), "") << show({k});
}

TEST(KeyNames, LetterTestIgnoresCaseAndNothingElse) {
    using screenlib::isLetter;
    EXPECT_TRUE(isLetter(ch('y'), 'Y'));
    EXPECT_TRUE(isLetter(ch('Y'), 'Y'));
    EXPECT_TRUE(isLetter(ch('y'), 'y'));
    EXPECT_FALSE(isLetter(ch('n'), 'Y'));
    EXPECT_FALSE(isLetter(Key("yy"), 'y'));
    EXPECT_FALSE(isLetter(Key(), 'y'));
    EXPECT_FALSE(isLetter(scanKey('Y'), 'Y')) << "a scan key whose code is a letter's";
    EXPECT_FALSE(isLetter(ch('y' + 128), 'y')) << "a PC character is no ASCII letter";
    EXPECT_TRUE(isLetter(ch('1'), '1'));
    EXPECT_FALSE(isLetter(ch('!'), '1'));
}

}  // namespace
