// The finder's fixtures: a work area with a settings file, and the finder on it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "finder/postrak.h"
#include "finder/settings.h"
#include "support/scripted_machine.h"

namespace finder {
// Writes a settings file directly (tests only).
void saveSettingsFile(const std::filesystem::path& p, const Settings& s);
}  // namespace finder

namespace testsupport {

// Settings with readable colours and every path inside `root`.
messages::Settings demoSettings(const std::filesystem::path& root);

// The scripted machine in a work area: the directories the settings name
// (archive, work, reader, db, dbdata) and the settings file postrak.set.
class FinderArea : public ScriptedMachine {
protected:
    FinderArea();
    void writeSettings() { finder::saveSettingsFile(scratch.path() / "postrak.set", settings); }
    // The paths relative to the scratch directory, the current one, so that
    // the screens show them whole; written to the settings file.
    void useShortPaths();

    messages::Settings settings;
};

// The finder on the work area.
class FinderRun : public FinderArea {
protected:
    // Runs until the program ends (true) or waits with nothing left to type (false).
    bool run() {
        ended.reset();
        return runsToEnd([&] { ended = p.run(); });
    }
    // A new start of the program: a new terminal, machine and program on the same files.
    void fresh() {
        std::destroy_at(&p);
        freshMachine();
        std::construct_at(&p, m);
    }

    finder::Postrak p{m};
    std::optional<screenlib::ExitStatus> ended;  // how the last run() ended; empty while it waits
};

}  // namespace testsupport
