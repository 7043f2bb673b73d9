// The hits of a query's text terms in the lines of a message.
#include "postview/hits.h"

#include "screenlib/host/cp437.h"

namespace postview {

namespace {

// The PC's accented letters 128 to 165 as the plain letters they fold to
// (æ and Æ both as æ).
constexpr char kFolded[] = "cueaaaaceeeiiiaae\x91\x91ooouuyou\x9B\x9C\x9D\x9E\x9F" "aiounn";
// One entry for each code from 128 to 165, 38 in all; the literal's closing zero is not counted.
// The literal is written in two parts because the "a" after \x9F would otherwise be read as a
// further hex digit.
static_assert(sizeof kFolded - 1 == 0xA6 - 0x80);

// The folded form of a word character, or 0 for a character between words.
char folded(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return static_cast<char>(c);
    if (c >= 0x80 && c < 0xA6) return kFolded[c - 0x80];
    if (c >= 0xE0 && c <= 0xEB) return static_cast<char>(c);  // the Greek letters
    return 0;
}

struct Word {
    std::size_t start, length;
    std::string text;
};

// Splits a line into its runs of word characters. Each byte folds to one byte, so start and length
// fit the line itself: "Re: Hello" gives "re" at 0, length 2, and "hello" at 4, length 5.
std::vector<Word> wordsOf(std::string_view line) {
    std::vector<Word> out;
    for (std::size_t i = 0; i < line.size();) {
        if (!folded(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        Word w{i, 0, {}};
        while (i < line.size()) {
            const char f = folded(static_cast<unsigned char>(line[i]));
            if (!f) break;
            w.text.push_back(f);
            ++i;
        }
        w.length = i - w.start;
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace

HitFinder::HitFinder(const std::vector<hdrbase::TextTerm>& terms) {
    for (const auto& t : terms) {
        Term term{{}, t.prefix};
        for (auto& w : wordsOf(screenlib::utf8ToCp437(t.text, ' '))) term.words.push_back(std::move(w.text));
        // A term without a word character is dropped, so empty() stays true when no term can
        // match.
        if (!term.words.empty()) terms_.push_back(std::move(term));
    }
}

// Tries every term at each word and takes the longest match, then goes on behind it, which keeps
// the spans apart. With the terms "data" and "data base", the line "data base file" gives the one
// span {0, 9}.
std::vector<Span> HitFinder::inLine(std::string_view line) const {
    std::vector<Span> out;
    if (terms_.empty()) return out;
    const auto words = wordsOf(line);
    for (std::size_t i = 0; i < words.size();) {
        std::size_t longest = 0;
        for (const Term& t : terms_) {
            // A phrase with more words than are left cannot match, and words[i + k] below must
            // stay inside the line.
            if (i + t.words.size() > words.size()) continue;
            bool match = true;
            for (std::size_t k = 0; k < t.words.size() && match; ++k) {
                const std::string& have = words[i + k].text;
                const std::string& want = t.words[k];
                const bool last = k + 1 == t.words.size();
                // Only the last word of a prefix term may be longer in the line; the words before
                // it must be equal.
                match = (t.prefix && last) ? have.compare(0, want.size(), want) == 0 : have == want;
            }
            if (match) longest = std::max(longest, t.words.size());
        }
        if (!longest) {
            ++i;
            continue;
        }
        const Word& first = words[i];
        const Word& last = words[i + longest - 1];
        out.push_back({first.start, last.start + last.length - first.start});
        i += longest;
    }
    return out;
}

}  // namespace postview
