// The lines of a file open on the machine, read through its error funnel.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "screenlib/host/line_reader.h"
#include "screenlib/host/line_source.h"
#include "screenlib/machine.h"

namespace screenlib {

// File `number`, open for input on `m`, as a line source for a step: a failure
// to read raises its number through the program's error handler like that of
// any other primitive. When the handler passes it over, the step goes on as if
// the file had not ended and the line read were empty. `beforeFailure`, when
// given, runs before every error is raised (a step shows what it has made so
// far). The file is looked up again after any file was opened or closed, so a
// handler that closes it leaves nothing dangling; between those, each line is
// read straight from the file's line reader.
class FileLines final : public LineSource {
public:
    FileLines(Machine& m, int number, std::function<void()> beforeFailure = {})
        : m_(m), number_(number), beforeFailure_(std::move(beforeFailure)) {}

    bool atEnd() override {
        try {
            return reader().atEnd();
        } catch (const HostError& e) {
            fail(e.number);
            return false;
        }
    }
    std::string_view nextLine() override {
        try {
            return reader().nextLine();
        } catch (const HostError& e) {
            fail(e.number);
            return {};
        }
    }
    // Raises `number` through the error funnel, as a failure of this file's
    // reading: a step's own condition of the text it reads (a file that ends
    // inside a block, a line it cannot take).
    void fail(int number);

private:
    LineReader& reader() {
        FileTable& files = m_.files();
        if (!reader_ || seen_ != files.changes()) {
            reader_ = &files.lines(number_);
            seen_ = files.changes();
        }
        return *reader_;
    }

    Machine& m_;
    int number_;
    std::function<void()> beforeFailure_;
    LineReader* reader_ = nullptr;
    std::uint64_t seen_ = 0;
};

}  // namespace screenlib
