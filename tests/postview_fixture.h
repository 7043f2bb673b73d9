// The browser's fixture: a work area whose archive and database hold saved
// messages, and postview run in process on the scripted terminal.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hdrbase_fixture.h"
#include "postview/postview.h"
#include "support/process.h"

namespace pvtest {

class PostviewTest : public hdrtest::HdrbaseTest {
protected:
    // Files each saved-messages file in the work directory and the archive
    // (made with zip) and imports the archive.
    void archive(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<std::string> argv = {"zip", "-q", "-j", (scratch / "archive" / "MSGS.ZIP").string()};
        for (const auto& [name, content] : files) {
            testsupport::writeFile(scratch / "work" / name, content);
            argv.push_back((scratch / "work" / name).string());
        }
        const auto zip = testsupport::run(argv);
        ASSERT_EQ(zip.status, 0) << zip.err;
        const auto imp = hdrbase({"import", "--archive"});
        ASSERT_EQ(imp.status, 0) << imp.err << imp.out;
    }

    // Runs postview with `query` on the fixture's machine until it ends
    // (true) or waits with nothing left to type.
    bool run(const std::string& query) {
        p = std::make_unique<postview::Postview>(m, query);
        ended.reset();
        return testsupport::runsToEnd([&] { ended = p->run(); });
    }

    // Goes on from the step that was waiting for a key.
    bool more() {
        ended.reset();
        return testsupport::runsToEnd([&] { ended = p->runFrom(p->lastStep()); });
    }

    int fg() const { return settings.FGCOLOR; }
    int hi() const { return settings.HICOLOR; }
    int bg() const { return settings.BGCOLOR; }
    int alarm() const { return settings.ALARMCOLOR; }

    std::unique_ptr<postview::Postview> p;
    std::optional<screenlib::ExitStatus> ended;
};

}  // namespace pvtest
