// Threads: which stored messages answer which, as trees in date order. The
// one home of the rule, for hdrbase search --output=threads and postview.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hdrbase {

class Database;

// The rule. Two messages can be linked only within one board and area (the
// entries bbs and area). A message whose reply entry (the third-line tail of
// the " BBS:" layout, the number of the message it answers) names the number
// of an earlier message is that message's reply. A message without that entry
// (the BlueWave layout, an empty tail or 0), or whose entry names no earlier
// message that is stored, is a reply to the latest earlier message of the same
// subject, once leading "Re:", "RE:", "Re^2:" and the like are taken off and
// case aside (a subject without a letter or a digit links nothing). A message found by neither link starts a thread of its own.
// Earlier is the order of the date, then the message number, then the file.

// The subject as the rule compares it: leading reply marks taken off, blanks
// at both ends dropped, ASCII letters in lower case (PC bytes as they are);
// empty when it holds no letter or digit.
std::string threadSubject(std::string_view subjectEntry);

// The number that the reply entry names, or none (no digits, or 0).
std::optional<std::int64_t> replyNumber(std::string_view record);

// One line of a thread tree: the record and its depth (0 for the start of a thread).
struct ThreadLine {
    std::string record;
    int depth = 0;
};

// The records (in any order) linked among themselves by the rule: every
// thread as a tree, threads in the order of their first message, each message
// followed by its replies in date order, depth first.
std::vector<ThreadLine> threads(std::vector<std::string> records);

// The thread of `record` in the whole database: every stored message linked
// to it, the tree drawn by threads(). Reads only the records of its board
// and area that the links can reach.
std::vector<ThreadLine> threadOf(Database& db, const std::string& record);

}  // namespace hdrbase
