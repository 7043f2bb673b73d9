// Saved-messages files for the tests: messages of both header layouts, lines
// joined, and lines as a DOS text file.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "messages/reader_format.h"

namespace testsupport {

using Lines = std::vector<std::string>;

inline const std::string kArea(messages::kAreaMark);

inline Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Lines as a DOS text file: each ended by carriage return and line feed.
inline std::string dosText(const Lines& lines) {
    std::string t;
    for (const auto& l : lines) t += l + "\r\n";
    return t;
}

// The shortest messages the search tells apart, `total` lines each:
// an OLX-style message (the line before the marker, the " BBS:" marker line,
// the line with the number at columns 44-48, body lines) ...
inline Lines bbsMessage(const std::string& number, int total, const std::string& tag = "m") {
    std::string second = " Date: 10-15-92 21:07  From: ANN";
    second.resize(43, ' ');
    second += number + "  To: ALL";
    Lines l = {"---------- " + tag, " BBS: THE BOARD", second};
    for (int i = static_cast<int>(l.size()) + 1; i <= total; ++i) l.push_back(tag + " line " + std::to_string(i));
    l.resize(static_cast<std::size_t>(total));
    return l;
}

// ... and a BlueWave message: the marker line, the number at columns 9-13 of the next line, body.
inline Lines areaMessage(const std::string& number, int total, const std::string& tag = "w") {
    Lines l = {kArea + "FIDO ECHO", "  Msg#: " + number + "   From: BOB"};
    for (int i = static_cast<int>(l.size()) + 1; i <= total; ++i) l.push_back(tag + " line " + std::to_string(i));
    l.resize(static_cast<std::size_t>(total));
    return l;
}

// Whole headers, as the demo's readers write them, for the header records. A
// message of the " BBS:" layout: the board on the marker line, date and number
// on line 2, from and the reply number on line 3 (`refer`, the number of the
// message it answers; 0 for none), to on line 4, subject and conference on
// line 5, then the text.
inline Lines olxMessage(const std::string& board, const std::string& date, const std::string& number,
                        const std::string& from, const std::string& to, const std::string& subject,
                        const std::string& conference, const std::string& body, const std::string& refer = "0") {
    auto pad = [](std::string s, std::size_t n) {
        s.resize(std::max(n, s.size()), ' ');
        return s;
    };
    return {std::string(78, '-'),
            " BBS: " + board,
            "Date: " + pad(date, 16) + std::string(13, ' ') + "Number: " + number,
            "From: " + pad(from, 25) + "     Refer: " + refer,
            "  To: " + to,
            "Subj: " + pad(subject, 25) + "      Conf: " + conference,
            std::string(78, '-'),
            body,
            ""};
}

// A message of the BlueWave layout: the area on the marker line, the number
// at columns 9-13 and date and time from column 60 on line 2, then from, to
// and subject from column 9.
inline Lines bwMessage(const std::string& area, const std::string& number, const std::string& date,
                       const std::string& time, const std::string& from, const std::string& to,
                       const std::string& subject, const std::string& body) {
    std::string second = "  Msg#: " + number;
    second.resize(59, ' ');
    second += date + "  " + time + " ";
    return {kArea + area, second, "  From: " + from, "    To: " + to, "  Subj: " + subject,
            std::string(78, '\xC4'), body, ""};
}

}  // namespace testsupport
