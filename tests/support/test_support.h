// Shared fixtures: a scratch work area, a settings file, a scripted machine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "finder/settings.h"
#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"

namespace finder {
// Writes a settings file directly (tests only).
void saveSettingsFile(const std::filesystem::path& p, const Settings& s);
}  // namespace finder

namespace testsupport {

// A fresh directory for one test, made the current directory while it lives.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& path() const { return dir_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& content);

// Every ordinary file below `root`, by its path relative to `root`, with its content.
using FileContents = std::map<std::string, std::string>;
FileContents filesBelow(const std::filesystem::path& root);
// Each file of `before` is still below `root` with the same content.
void expectFilesInPlace(const std::filesystem::path& root, const FileContents& before);

// Settings with readable colours and every path inside `root`.
finder::Settings demoSettings(const std::filesystem::path& root);

// Where the built tools are (batchsh, pkzip, pkunzip, postrak, harvst).
std::filesystem::path toolsDir();
std::filesystem::path sourceDir();

// The row text of the visible page (80 characters).
std::string row(const screenlib::Screen& s, int r);
// Row text with trailing blanks removed.
std::string rowTrim(const screenlib::Screen& s, int r);
// Text of `len` cells from (row, col) on the visible page.
std::string textAt(const screenlib::Screen& s, int r, int c, int len);

// Runs `program` (a call of a program's run) until it ends (true) or waits for
// a key with nothing left to type (false).
template <typename F>
bool runsToEnd(F&& program) {
    try {
        program();
        return true;
    } catch (const screenlib::ScriptEnd&) {
        return false;
    }
}

// A scratch directory with a settings file, a scripted backend and a machine.
class MachineTest : public ::testing::Test {
protected:
    MachineTest();
    void writeSettings() { finder::saveSettingsFile(scratch.path() / "postrak.set", settings); }

    ScratchDir scratch;
    finder::Settings settings;
    screenlib::ScriptedBackend keys;
    screenlib::Machine m{keys};
};

}  // namespace testsupport
