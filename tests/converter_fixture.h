// Shared pieces of the converter's tests: a program on the scripted machine, short paths.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "converter/harvst.h"
#include "messages/header_record.h"
#include "screenlib/host/dospath.h"
#include "support/finder_area.h"
#include "support/saved_messages.h"
#include "support/scoped_env.h"

namespace convtest {

// A record of 164 blanks with texts at the given columns (counted from 1).
inline std::string recordWith(const std::map<int, std::string>& at) {
    std::string r(messages::kRecordLength, ' ');
    for (const auto& [col, text] : at) r.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return r;
}

// Lines joined with carriage return and line feed, the last one ended too.
inline std::string dosLines(std::initializer_list<std::string> lines) { return testsupport::dosText(lines); }

// The converter on the work area, its paths relative to it so that the screens show them whole.
class HarvstTest : public testsupport::FinderArea {
protected:
    HarvstTest() { useShortPaths(); }

    // Runs until the program ends (true) or waits with nothing left to type (false).
    bool runFrom(converter::Step first) {
        ended.reset();
        return testsupport::runsToEnd([&] { ended = h.runFrom(first); });
    }
    bool run() { return runFrom(converter::Step::Startup); }
    // A new start of the program: a new terminal, machine and program on the same files.
    void fresh() {
        std::destroy_at(&h);
        freshMachine();
        std::construct_at(&h, m);
    }

    // The state that the start-up hands over once `name` is accepted, with
    // `content` already at the new path, where the rename batch's copy puts
    // the saved messages.
    void prepareExtraction(const std::string& content, const std::string& name = "921015.LNH") {
        h.skipStartup(settings, name);
        testsupport::writeFile(screenlib::dospath::resolve(h.newPath), content);
    }

    // A new start given `typed` and Enter as the answer to the name question,
    // run until it waits with nothing left to type.
    void answer(const std::string& typed) {
        fresh();
        keys.type(typed).enter();
        EXPECT_FALSE(run()) << "the run ended";
    }

    std::string importFile() { return testsupport::readFile(scratch / "dbdata" / "A4-in.txt"); }

    converter::Harvst h{m};
    std::optional<screenlib::ExitStatus> ended;  // how the last run ended; empty while it waits
};

}  // namespace convtest
