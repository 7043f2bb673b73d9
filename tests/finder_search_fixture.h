// Shared by the search run tests: saved-messages files in a real archive, the
// real command interpreter and unzip tool, and a finder run until it waits.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "messages/reader_format.h"
#include "support/finder_area.h"
#include "support/process.h"
#include "support/scoped_env.h"

namespace searchtest {

using Lines = std::vector<std::string>;
namespace fsys = std::filesystem;

inline const std::string kArea(messages::kAreaMark);

// An OLX-style message of `total` lines: the line before the marker, the
// " BBS:" marker line, the line with the number at columns 44-48, body lines.
inline Lines bbsMessage(const std::string& number, int total, const std::string& tag = "m") {
    std::string second = " Date: 10-15-92 21:07  From: ANN";
    second.resize(43, ' ');
    second += number + "  To: ALL";
    Lines l = {"---------- " + tag, " BBS: THE BOARD", second};
    for (int i = static_cast<int>(l.size()) + 1; i <= total; ++i) l.push_back(tag + " line " + std::to_string(i));
    l.resize(static_cast<std::size_t>(total));
    return l;
}

// A BlueWave message: the marker line, the number at columns 9-13 of the next line, body.
inline Lines areaMessage(const std::string& number, int total, const std::string& tag = "w") {
    Lines l = {kArea + "FIDO ECHO", "  Msg#: " + number + "   From: BOB"};
    for (int i = static_cast<int>(l.size()) + 1; i <= total; ++i) l.push_back(tag + " line " + std::to_string(i));
    l.resize(static_cast<std::size_t>(total));
    return l;
}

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

class SearchRunTest : public testsupport::FinderRun {
protected:
    void SetUp() override {
        for (const char* tool : {"batchsh", "pkunzip"})
            if (!fsys::exists(testsupport::toolsDir() / tool)) GTEST_SKIP() << tool << " is not built";
    }

    fsys::path archivePath() const { return scratch / "archive" / "MSGS.ZIP"; }

    // Stores a saved-messages file under its unique file name in the archive.
    void archive(const std::string& name, const Lines& lines) {
        fsys::create_directories(scratch / "stage");
        testsupport::writeFile(scratch / "stage" / name, dosText(lines));
        const auto zip =
            testsupport::run({"zip", "-q", "-j", "-X", archivePath().string(), (scratch / "stage" / name).string()});
        ASSERT_EQ(zip.status, 0) << zip.err;
    }

    // The keys of one keyboard inquiry after G.
    void typeInquiry(const std::string& name, const std::string& number) {
        keys.type(name).enter().type(number).enter();
    }

    bool tempDirExists() const { return fsys::exists(scratch / "ptrktemp"); }

    testsupport::ScopedEnv env{"COMSPEC", (testsupport::toolsDir() / "batchsh").string()};
};

}  // namespace searchtest
