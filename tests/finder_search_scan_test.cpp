// The window scan and the copy, driven directly over lists of lines.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "finder_search_fixture.h"
#include "messages/message_scan.h"

namespace {

using messages::findMessage;
using messages::ScanResult;
using searchtest::areaMessage;
using searchtest::bbsMessage;
using searchtest::join;
using searchtest::kArea;
using searchtest::Lines;

// Reading past the end is the error the copy must never make.
class ListSource final : public screenlib::LineSource {
public:
    explicit ListSource(Lines lines) : lines_(std::move(lines)) {}
    bool atEnd() override { return next_ == lines_.size(); }
    std::string_view nextLine() override {
        if (atEnd()) throw std::runtime_error("read past the end of the file");
        return lines_[next_++];
    }
    std::size_t readCount() const { return next_; }

private:
    Lines lines_;
    std::size_t next_ = 0;
};

class ListSink final : public messages::MessageSink {
public:
    void start() override { ++starts; }
    void line(const std::string& text) override {
        EXPECT_EQ(ends, 0) << "line after the end";
        written.push_back(text);
    }
    void end(const std::string& text) override {
        ++ends;
        written.push_back(text);
    }
    int starts = 0, ends = 0;
    Lines written;  // every line written, the last one included
};

struct Outcome {
    ScanResult result;
    Lines written;
};

Outcome scan(const Lines& file, const std::string& requested) {
    ListSource in(file);
    ListSink out;
    ScanResult r = findMessage(in, messages::wantedNumber(requested), out);
    EXPECT_EQ(out.starts, r == ScanResult::Found ? 1 : 0);
    EXPECT_EQ(out.ends, r == ScanResult::Found ? 1 : 0);
    return {r, out.written};
}

TEST(SearchNumbers, WantedNumberIsFiveCharactersOfText) {
    EXPECT_EQ(messages::wantedNumber("12"), "12   ");
    EXPECT_EQ(messages::wantedNumber("1234567"), "12345");
    EXPECT_EQ(messages::wantedNumber(""), "     ");
    EXPECT_EQ(messages::wantedNumber(" 7 "), " 7   ");
    EXPECT_EQ(messages::numberAt("abc", 9), "     ");
    EXPECT_EQ(messages::numberAt("12345678901", 9), "901  ");
    EXPECT_EQ(messages::numberAt("1234567890123456", 9), "90123");
}

TEST(SearchScan, BothFormatsCopyTheirMessageBetweenTheNeighbours) {
    const Lines before = {"saved by the reader", "preamble"};
    // Format 1: from the line before " BBS:" to two lines above the next " BBS:".
    {
        Lines file = join({before, bbsMessage("00011", 6, "a"), bbsMessage("00012", 7, "b"), bbsMessage("00013", 5, "c")});
        Outcome o = scan(file, "00012");
        ASSERT_EQ(o.result, ScanResult::Found);
        EXPECT_EQ(o.written, bbsMessage("00012", 7, "b"));
    }
    // Format 2: from the marker line to the line above the next marker line.
    {
        Lines file = join({before, areaMessage("00101", 4, "a"), areaMessage("00102", 6, "b"), areaMessage("00103", 4, "c")});
        Outcome o = scan(file, "00102");
        ASSERT_EQ(o.result, ScanResult::Found);
        EXPECT_EQ(o.written, areaMessage("00102", 6, "b"));
    }
    // A format 1 message followed by a BlueWave header ends above its marker.
    {
        Lines file = join({bbsMessage("00012", 6, "b"), areaMessage("00012", 4, "c")});
        Outcome o = scan(file, "00012");
        ASSERT_EQ(o.result, ScanResult::Found);
        EXPECT_EQ(o.written, bbsMessage("00012", 6, "b"));
    }
}

TEST(SearchScan, RequestedNumberIsComparedAsFiveCharacters) {
    struct Case {
        const char* requested;
        const char* inHeader;  // what stands from the number column on
        bool found;
    } cases[] = {
        {"12", "12   ", true},       // 12 and three blanks
        {"12", "12", true},          // the line ends right after 12
        {"12", "   12", false},      // three blanks, then 12
        {"12", "12345", false},      // 12 and three more digits
        {"1234567", "12345", true},  // only the first five count
        {"", "", true},              // 5 blanks match a line that ends before the column
        {"", "1", false},
        {"00012", "00012 more", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("requested '") + c.requested + "' header '" + c.inHeader + "'");
        std::string second(43, ' ');
        std::string bwSecond = "  Msg#: ";
        Lines f1 = {"sep", " BBS: X", second + c.inHeader, "body 1", "body 2"};
        Lines f2 = {kArea + "ECHO", bwSecond + c.inHeader, "body 1", "body 2"};
        if (std::string(c.inHeader).empty()) {
            f1[2] = "short";
            f2[1] = "short";
        }
        EXPECT_EQ(scan(f1, c.requested).result, c.found ? ScanResult::Found : ScanResult::NotFound);
        EXPECT_EQ(scan(f2, c.requested).result, c.found ? ScanResult::Found : ScanResult::NotFound);
    }
}

TEST(SearchScan, FormatOneTakesPrecedenceAndTheFirstLineRule) {
    // Window line 1 a BlueWave marker line, window line 2 a " BBS:" line: the
    // OLX layout, whose number is in window line 3; window line 2's columns 9-13 are not read.
    std::string third(43, ' ');
    third += "00099";
    const Lines both = {kArea + "ECHO", " BBS: 00012 WHO", third, "body"};
    EXPECT_EQ(scan(both, "00012").result, ScanResult::NotFound);
    Outcome o = scan(both, "00099");
    ASSERT_EQ(o.result, ScanResult::Found);
    EXPECT_EQ(o.written, both);

    // " BBS:" as the first line of the file never stands in window line 2.
    Lines bbsFirst = bbsMessage("00012", 5);
    bbsFirst.erase(bbsFirst.begin());
    EXPECT_EQ(scan(bbsFirst, "00012").result, ScanResult::NotFound);
    // A BlueWave marker line there is a header.
    EXPECT_EQ(scan(areaMessage("00012", 4), "00012").result, ScanResult::Found);

    // Near misses are no marker lines.
    for (const char* marker : {" bbs:", "BBS:", "  BBS:", " BBS"}) {
        Lines l = bbsMessage("00012", 5);
        l[1] = marker + std::string(" X");
        EXPECT_EQ(scan(l, "00012").result, ScanResult::NotFound) << marker;
    }
    Lines l = areaMessage("00012", 4);
    l[0] = " Area: ECHO";
    EXPECT_EQ(scan(l, "00012").result, ScanResult::NotFound);
}

TEST(SearchScan, OnlyTheFirstOfTwoMessagesWithOneNumberIsCopied) {
    Lines file = join({bbsMessage("00012", 5, "first"), bbsMessage("00012", 6, "second"), bbsMessage("00013", 4)});
    Outcome o = scan(file, "00012");
    ASSERT_EQ(o.result, ScanResult::Found);
    EXPECT_EQ(o.written, bbsMessage("00012", 5, "first"));
}

TEST(SearchScan, FilesOfFewerThanThreeLinesGiveNothing) {
    for (const Lines& f : {Lines{}, Lines{kArea + "X"}, Lines{kArea + "X", "  Msg#: 00012"}}) {
        Outcome o = scan(f, "00012");
        EXPECT_EQ(o.result, ScanResult::ShortFile);
        EXPECT_TRUE(o.written.empty());
    }
}

// The last message of a file arrives whole, and a header that the file's last
// lines begin is still left out.
TEST(SearchScan, TheEndOfTheFileEndsTheMessageAfterItsLastLine) {
    const Lines lead = bbsMessage("00011", 5, "a");
    for (int total : {3, 4, 5, 8}) {
        SCOPED_TRACE(total);
        Lines msg = bbsMessage("00012", total, "b");
        Outcome o = scan(join({lead, msg}), "00012");
        ASSERT_EQ(o.result, ScanResult::Found);
        EXPECT_EQ(o.written, msg);
        // The match's window already holds the file's last line.
        if (total == 3) {
            EXPECT_EQ(scan(msg, "00012").written, msg);
        }
    }
    for (int total : {3, 6}) {
        SCOPED_TRACE(total);
        Lines msg = areaMessage("00012", total, "b");
        Outcome o = scan(join({areaMessage("00011", 3, "a"), msg}), "00012");
        ASSERT_EQ(o.result, ScanResult::Found);
        EXPECT_EQ(o.written, msg);
    }
    EXPECT_EQ(scan(areaMessage("00012", 3), "00012").written, areaMessage("00012", 3));

    // The file ends with the first lines of another header.
    Lines msg = bbsMessage("00012", 6, "b");
    EXPECT_EQ(scan(join({msg, {"----- next", " BBS: NEXT"}}), "00012").written, msg);
    EXPECT_EQ(scan(join({msg, {kArea + "NEXT"}}), "00012").written, msg);
    EXPECT_EQ(scan(join({msg, {kArea + "NEXT", "  Msg#: 00013"}}), "00012").written, msg);
    Lines bw = areaMessage("00012", 5, "b");
    EXPECT_EQ(scan(join({bw, {kArea + "NEXT"}}), "00012").written, bw);
    // A " BBS:" line ends a BlueWave message only when it follows the marker rules of format 2.
    Lines bwThenBbs = join({bw, {"sep", " BBS: X"}});
    EXPECT_EQ(scan(bwThenBbs, "00012").written, bwThenBbs);
}

TEST(SearchScan, TheFileIsReadOnceToItsEnd) {
    Lines file = join({bbsMessage("00001", 5), bbsMessage("00002", 5)});
    ListSource in(file);
    ListSink out;
    EXPECT_EQ(findMessage(in, messages::wantedNumber("00003"), out), ScanResult::NotFound);
    EXPECT_EQ(in.readCount(), file.size());
}

}  // namespace
