// Finding a query's hits in a message's lines by the index's words, and
// showing the line that holds the first.
#include "hdrbase/snippets.h"

#include <algorithm>

#include "hdrbase/index_words.h"
#include "hdrbase/record.h"

namespace hdrbase {

namespace {

// A word of the message and where it stands: its line and its characters.
struct Word {
    std::string folded;
    std::size_t line, begin, end;
};

std::vector<Word> wordsOf(const std::vector<std::string>& lines, bool& ok) {
    std::vector<Word> all;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // The line as the text index took it, and for each byte of that the
        // character of the line it is part of (a PC character is one).
        const std::string text = pcTextAsItStands(lines[l]);
        std::vector<std::size_t> characterAt;
        characterAt.reserve(text.size() + 1);
        std::size_t character = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++character;
            characterAt.push_back(character);
        }
        characterAt.push_back(lines[l].size());
        const auto words = indexWords(text, false);
        if (!words) {
            ok = false;
            return {};
        }
        for (const auto& w : *words)
            all.push_back({w.folded, l, characterAt[w.begin], characterAt[std::min(w.end, text.size())]});
    }
    return all;
}

// A term as the index splits and folds it: its words, the last a prefix when `prefix`.
struct Term {
    std::vector<std::string> words;
    bool prefix;
};

std::vector<Term> termsOf(const std::vector<TextTerm>& terms) {
    std::vector<Term> out;
    for (const TextTerm& t : terms) {
        Term term{{}, t.prefix};
        if (auto words = indexWords(t.text, true))
            for (auto& w : *words) term.words.push_back(std::move(w.folded));
        if (!term.words.empty()) out.push_back(std::move(term));
    }
    return out;
}

// How many words of the message, from `at` on, the term matches: none when it does not.
std::size_t matchAt(const std::vector<Word>& words, std::size_t at, const Term& t) {
    if (at + t.words.size() > words.size()) return 0;
    for (std::size_t k = 0; k < t.words.size(); ++k) {
        const std::string& w = words[at + k].folded;
        const bool last = k + 1 == t.words.size();
        if (last && t.prefix ? w.compare(0, t.words[k].size(), t.words[k]) != 0 : w != t.words[k]) return 0;
    }
    return t.words.size();
}

}  // namespace

std::optional<Snippet> findSnippet(const std::vector<std::string>& lines, const std::vector<TextTerm>& textTerms) {
    const std::vector<Term> terms = termsOf(textTerms);
    if (terms.empty()) return std::nullopt;
    bool ok = true;
    const std::vector<Word> words = wordsOf(lines, ok);
    if (!ok) return std::nullopt;
    auto longestAt = [&](std::size_t at) {
        std::size_t n = 0;
        for (const Term& t : terms) n = std::max(n, matchAt(words, at, t));
        return n;
    };
    std::size_t first = 0;
    while (first < words.size() && longestAt(first) == 0) ++first;
    if (first == words.size()) return std::nullopt;

    Snippet s;
    s.line = words[first].line + 1;
    s.text = lines[words[first].line];
    // Every hit that has words on this line, the first one's too (a phrase
    // that began on the line before marks its words here).
    std::vector<bool> marked(words.size(), false);
    for (std::size_t at = 0; at < words.size(); ++at)
        for (std::size_t k = 0, n = longestAt(at); k < n; ++k) marked[at + k] = true;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!marked[i] || words[i].line != words[first].line) continue;
        if (!s.hits.empty() && i > 0 && marked[i - 1] && words[i - 1].line == words[i].line)
            s.hits.back().second = words[i].end;  // a phrase's words, with what stands between them
        else
            s.hits.emplace_back(words[i].begin, words[i].end);
    }
    return s;
}

std::string snippetLine(const Snippet& s, std::size_t width, bool bold) {
    constexpr std::string_view kCut = "\u2026", kBold = "\x1b[1m", kPlain = "\x1b[22m";
    auto blank = [&](std::size_t i) { return s.text[i] == ' '; };
    std::size_t from = 0, to = s.text.size();
    while (from < to && blank(from)) ++from;
    while (to > from && blank(to - 1)) --to;
    bool cutFront = false, cutEnd = false;
    if (width > 0 && to - from > width) {
        // The first hit shows whole where it can, with what stands before it.
        const std::size_t hitEnd = s.hits.empty() ? from : std::min(s.hits.front().second, to);
        if (hitEnd > from + width - 1 && width > 2) {
            from = std::min(hitEnd - (width - 2) / 2 - 1, to - (width - 1));
            cutFront = true;
        }
        if (to - from > width - (cutFront ? 1 : 0)) {
            to = from + width - (cutFront ? 1 : 0) - 1;
            cutEnd = true;
        }
    }
    std::string out(cutFront ? kCut : "");
    auto hitAt = [&](std::size_t i) {
        return std::any_of(s.hits.begin(), s.hits.end(), [&](const auto& h) { return i >= h.first && i < h.second; });
    };
    // In runs of characters that are all in a hit or all outside one.
    const std::string_view text = s.text;
    for (std::size_t i = from; i < to;) {
        const bool inHit = bold && hitAt(i);
        std::size_t end = i + 1;
        while (end < to && (bold && hitAt(end)) == inHit) ++end;
        if (inHit) out += kBold;
        out += pcLine(text.substr(i, end - i));
        if (inHit) out += kPlain;
        i = end;
    }
    if (cutEnd) out += kCut;
    return out;
}

}  // namespace hdrbase
