// Shared by the search run tests: saved-messages files in a real archive, the
// real command interpreter and unzip tool, and a finder run until it waits.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/finder_area.h"
#include "support/process.h"
#include "support/saved_messages.h"
#include "support/scoped_env.h"

namespace searchtest {

using testsupport::areaMessage;
using testsupport::bbsMessage;
using testsupport::dosText;
using testsupport::join;
using testsupport::kArea;
using testsupport::Lines;
namespace fsys = std::filesystem;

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
