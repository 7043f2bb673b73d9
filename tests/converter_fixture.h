// Shared pieces of the converter's tests: a program on the scripted machine, short paths.
#pragma once

#include <map>
#include <string>

#include "converter/header_record.h"
#include "converter/harvst.h"
#include "screenlib/host/dospath.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace convtest {

// A record of 164 blanks with texts at the given columns (counted from 1).
inline std::string recordWith(const std::map<int, std::string>& at) {
    std::string r(converter::kRecordLength, ' ');
    for (const auto& [col, text] : at) r.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return r;
}

// Lines joined with carriage return and line feed, the last one ended too.
inline std::string dosLines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// The settings of the scratch area with paths relative to it, so that the
// screens show them whole.
class HarvstTest : public testsupport::MachineTest {
protected:
    HarvstTest() {
        settings.ZIPPATH = "archive\\";
        settings.WORKDIR = "work";
        settings.SAVEDFILE = "reader\\SAVED.TXT";
        settings.DBDATAPATH = "dbdata";
        writeSettings();
    }

    // Runs until the program ends (true) or waits with nothing left to type (false).
    bool runFrom(converter::Step first) {
        return testsupport::runsToEnd([&] { h.runFrom(first); });
    }
    bool run() { return runFrom(converter::Step::Startup); }

    // The state that the start-up hands over once `name` is accepted, with
    // `content` already at the new path, where the rename batch's copy puts
    // the saved messages.
    void prepareExtraction(const std::string& content, const std::string& name = "921015.LNH") {
        h.s = settings;
        h.uniqueName = name;
        h.newPath = settings.WORKDIR + "\\" + name;
        h.extension = name.substr(name.find_last_of('.') + 1);
        h.sourcePath = settings.SAVEDFILE;
        testsupport::writeFile(screenlib::dospath::resolve(h.newPath), content);
        h.installErrorHandler();
        m.open(converter::kImportFileNumber, settings.DBDATAPATH + "\\A4-in.txt", screenlib::FileMode::Output);
    }

    std::string importFile() { return testsupport::readFile(scratch / "dbdata" / "A4-in.txt"); }
    std::string row(int r) { return testsupport::row(m.screen(), r); }
    std::string rowTrim(int r) { return testsupport::rowTrim(m.screen(), r); }
    std::string textAt(int r, int c, int len) { return testsupport::textAt(m.screen(), r, c, len); }
    int fgAt(int r, int c) { return m.screen().cell(r, c).fg(); }

    converter::Harvst h{m};
};

}  // namespace convtest
