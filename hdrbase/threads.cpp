// The thread rule and the trees it draws.
#include "hdrbase/threads.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "hdrbase/database.h"
#include "hdrbase/record.h"
#include "screenlib/host/blanks.h"

namespace hdrbase {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A leading reply mark: "Re:", "Re^2:", "Re[2]:", "RE:" (any case), and its blanks.
std::size_t replyMark(std::string_view s) {
    if (s.size() < 3 || lower(s[0]) != 'r' || lower(s[1]) != 'e') return 0;
    std::size_t i = 2;
    if (i < s.size() && s[i] == '^') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    } else if (i < s.size() && s[i] == '[') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i >= s.size() || s[i] != ']') return 0;
        ++i;
    }
    if (i >= s.size() || s[i] != ':') return 0;
    ++i;
    while (i < s.size() && s[i] == ' ') ++i;
    return i;
}

// A board and area: the raw bytes of the two entries.
std::string boardKey(std::string_view record) {
    return std::string(entryBytes(record, kBbs)) + '\0' + std::string(entryBytes(record, kArea));
}

// The order of "earlier": date, number, file (a record without a date first).
auto orderKey(std::string_view record) {
    return std::make_tuple(dayOf(record).value_or(0), numberOf(record).value_or(0), std::string(entryBytes(record, kFile)),
                           std::string(record));
}

}  // namespace

std::string threadSubject(std::string_view subjectEntry) {
    std::string_view s = screenlib::withoutBlanksAround(subjectEntry);
    while (const std::size_t n = replyMark(s)) s.remove_prefix(n);
    std::string out(screenlib::withoutBlanksAround(s));
    bool word = false;
    for (char& c : out) {
        c = lower(c);
        word = word || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
    }
    // Without a letter or a digit ("---", "?") a subject says nothing about a thread.
    return word ? out : std::string();
}

std::optional<std::int64_t> replyNumber(std::string_view record) {
    const std::string_view tail = entryWord(record, kTail);
    if (tail.empty() || tail.size() > 9) return std::nullopt;
    std::int64_t n = 0;
    for (char c : tail) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n == 0) return std::nullopt;
    return n;
}

std::vector<ThreadLine> threads(std::vector<std::string> records) {
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return orderKey(a) < orderKey(b); });
    records.erase(std::unique(records.begin(), records.end()), records.end());
    const std::size_t n = records.size();
    // Walking in order, the latest message so far by board and number, and by board and subject.
    std::map<std::pair<std::string, std::int64_t>, std::size_t> byNumber;
    std::map<std::pair<std::string, std::string>, std::size_t> bySubject;
    std::vector<std::vector<std::size_t>> replies(n);
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& r = records[i];
        const std::string board = boardKey(r);
        const std::string subject = threadSubject(entryBytes(r, kSubject));
        std::optional<std::size_t> parent;
        if (const auto to = replyNumber(r)) {
            if (const auto it = byNumber.find({board, *to}); it != byNumber.end()) parent = it->second;
        }
        if (!parent && !subject.empty()) {
            if (const auto it = bySubject.find({board, subject}); it != bySubject.end()) parent = it->second;
        }
        if (parent)
            replies[*parent].push_back(i);
        else
            roots.push_back(i);
        if (const auto num = numberOf(r)) byNumber[{board, *num}] = i;
        if (!subject.empty()) bySubject[{board, subject}] = i;
    }
    std::vector<ThreadLine> out;
    out.reserve(n);
    // Depth first without recursion: a chain of replies may be long.
    std::vector<std::pair<std::size_t, int>> stack;
    for (std::size_t root : roots) {
        stack.push_back({root, 0});
        while (!stack.empty()) {
            const auto [i, depth] = stack.back();
            stack.pop_back();
            out.push_back({records[i], depth});
            for (auto it = replies[i].rbegin(); it != replies[i].rend(); ++it) stack.push_back({*it, depth + 1});
        }
    }
    return out;
}

std::vector<ThreadLine> threadOf(Database& db, const std::string& record) {
    const std::string bbs(entryBytes(record, kBbs)), area(entryBytes(record, kArea));
    // Every record the links can reach, a round at a time: for each subject
    // found, the records of that subject; for each record, the records its
    // reply entry names and the records whose reply entry names it. Each
    // round asks the database once for each kind, in batches.
    constexpr std::size_t kBatch = 64;
    std::set<std::string> found{record};
    std::vector<std::string> frontier{record};
    std::set<std::string> subjects;
    std::set<std::int64_t> answered;
    std::map<std::int64_t, std::vector<std::string>> numbered;  // the records of each number asked for
    while (!frontier.empty()) {
        std::vector<std::string> newSubjects;
        std::vector<std::int64_t> newNamed, newAnswered;
        for (const auto& r : frontier) {
            if (auto subject = threadSubject(entryBytes(r, kSubject)); !subject.empty() && subjects.insert(subject).second)
                newSubjects.push_back(std::move(subject));
            if (const auto to = replyNumber(r); to && numbered.emplace(*to, std::vector<std::string>{}).second)
                newNamed.push_back(*to);
            if (const auto num = numberOf(r); num && answered.insert(*num).second) newAnswered.push_back(*num);
        }
        std::vector<std::string> next;
        const auto take = [&](std::vector<std::string> rs, auto&& linked) {
            for (auto& r : rs)
                if (linked(r) && found.insert(r).second) next.push_back(std::move(r));
        };
        for (std::size_t at = 0; at < newSubjects.size(); at += kBatch) {
            const std::set<std::string> batch(newSubjects.begin() + at,
                                              newSubjects.begin() + std::min(at + kBatch, newSubjects.size()));
            std::vector<std::string> phrases;
            for (const auto& s : batch) phrases.push_back(pcText(s));
            take(db.sameBoard(bbs, area, kSubject, phrases),
                 [&](const std::string& r) { return batch.count(threadSubject(entryBytes(r, kSubject))) > 0; });
        }
        for (std::size_t at = 0; at < newNamed.size(); at += kBatch) {
            const std::vector<std::int64_t> batch(newNamed.begin() + at,
                                                  newNamed.begin() + std::min(at + kBatch, newNamed.size()));
            for (auto& c : db.sameBoard(bbs, area, kNumber, {}, batch)) numbered[numberOf(c).value_or(0)].push_back(std::move(c));
        }
        // Of the records of the number a reply entry names, only the latest before the reply can be its parent.
        for (const auto& r : frontier) {
            const auto to = replyNumber(r);
            if (!to) continue;
            const std::string* parent = nullptr;
            for (const auto& c : numbered[*to])
                if (orderKey(c) < orderKey(r) && (!parent || orderKey(*parent) < orderKey(c))) parent = &c;
            if (parent) take({*parent}, [](const std::string&) { return true; });
        }
        for (std::size_t at = 0; at < newAnswered.size(); at += kBatch) {
            const std::set<std::int64_t> batch(newAnswered.begin() + at,
                                               newAnswered.begin() + std::min(at + kBatch, newAnswered.size()));
            std::vector<std::string> phrases;
            for (const auto n : batch) phrases.push_back(std::to_string(n));
            take(db.sameBoard(bbs, area, kTail, phrases), [&](const std::string& r) {
                const auto to = replyNumber(r);
                return to && batch.count(*to) > 0;
            });
        }
        frontier = std::move(next);
    }
    const auto all = threads(std::vector<std::string>(found.begin(), found.end()));
    // The tree that holds `record`: from its start at depth 0 to the next start.
    const auto at = std::find_if(all.begin(), all.end(), [&](const ThreadLine& l) { return l.record == record; });
    if (at == all.end()) return {};
    auto first = at;
    while (first->depth > 0) --first;
    auto last = first + 1;
    while (last != all.end() && last->depth > 0) ++last;
    return {first, last};
}

}  // namespace hdrbase
