// Shared by the hdrbase tests: a work area with settings, hdrbase run in
// process, and header records made by the converter's own extraction.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "converter/harvst.h"
#include "hdrbase/commands.h"
#include "support/finder_area.h"

namespace hdrtest {

namespace fsys = std::filesystem;

inline const std::string kArea = std::string("\xC4") + " Area: ";

// What one run of hdrbase gave.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// A message of the " BBS:" layout, as the demo's reader writes it: the board
// on the marker line, date and number on line 2, from and the reply number on
// line 3, to on line 4, subject and conference on line 5, then the text.
inline std::vector<std::string> olxMessage(const std::string& board, const std::string& date,
                                           const std::string& number, const std::string& from,
                                           const std::string& to, const std::string& subject,
                                           const std::string& conference, const std::string& body) {
    auto pad = [](std::string s, std::size_t n) {
        s.resize(std::max(n, s.size()), ' ');
        return s;
    };
    return {std::string(78, '-'),
            " BBS: " + board,
            "Date: " + pad(date, 16) + std::string(13, ' ') + "Number: " + number,
            "From: " + pad(from, 25) + "     Refer: 0",
            "  To: " + to,
            "Subj: " + pad(subject, 25) + "      Conf: " + conference,
            std::string(78, '-'),
            body,
            ""};
}

// A message of the BlueWave layout: the area on the marker line, the number
// at columns 9-13 and date and time from column 60 on line 2, then from, to
// and subject from column 9.
inline std::vector<std::string> bwMessage(const std::string& area, const std::string& number,
                                          const std::string& date, const std::string& time,
                                          const std::string& from, const std::string& to,
                                          const std::string& subject, const std::string& body) {
    std::string second = "  Msg#: " + number;
    second.resize(59, ' ');
    second += date + "  " + time + " ";
    return {kArea + area, second, "  From: " + from, "    To: " + to, "  Subj: " + subject,
            std::string(78, '\xC4'), body, ""};
}

// Lines as a DOS text file.
inline std::string dosText(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) t += l + "\r\n";
    return t;
}

inline std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class HdrbaseTest : public testsupport::FinderArea {
protected:
    // hdrbase with these arguments, in the current directory (the scratch area).
    Outcome hdrbase(std::vector<std::string> args, int width = 0) {
        args.insert(args.begin(), "hdrbase");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        Outcome r;
        r.status = hdrbase::run(static_cast<int>(argv.size()), argv.data(), out, err, width);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    // The import file that the converter's extraction writes for `content`
    // filed as `name`, with the layout `reader` chooses.
    std::string harvstRecords(const std::string& name, const std::string& content, int reader) {
        screenlib::ScriptedBackend k;
        screenlib::Machine mm{k};
        converter::Harvst h{mm};
        messages::Settings layout = settings;
        layout.READER = static_cast<float>(reader);
        h.skipStartup(layout, name);
        testsupport::writeFile(scratch / "work" / name, content);
        k.type("k").type("k");  // after the end texts and at the closing screen
        EXPECT_TRUE(testsupport::runsToEnd([&] { h.runFrom(converter::Step::Extraction); }));
        return testsupport::readFile(scratch / "dbdata" / "A4-in.txt");
    }

    fsys::path importPath() const { return scratch / "dbdata" / "A4-in.txt"; }
    fsys::path databasePath() const { return scratch / "dbdata" / "MSGHEAD.db"; }
    fsys::path inquiryPath() const { return scratch / "dbdata" / "INQUIRY.TXT"; }
};

// The records of an import file, without their line ends.
inline std::vector<std::string> recordsOf(const std::string& importFile) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < importFile.size();) {
        const std::size_t end = importFile.find("\r\n", at);
        out.push_back(importFile.substr(at, end - at));
        at = end == std::string::npos ? importFile.size() : end + 2;
    }
    return out;
}

}  // namespace hdrtest
