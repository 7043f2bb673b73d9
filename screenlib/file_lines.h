// The lines of a file open on the machine, read through its error funnel.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "screenlib/host/line_source.h"

namespace screenlib {

class Machine;

// File `number`, open for input on `m`, as a line source for a step: a failure
// to read raises its number through the program's error handler like that of
// any other primitive. When the handler passes it over, the step goes on as if
// the file had not ended and the line read were empty. `beforeFailure`, when
// given, runs before every error is raised (a step shows what it has made so
// far). The file is looked up on every read, so a handler that closes it
// leaves nothing dangling.
class FileLines final : public LineSource {
public:
    FileLines(Machine& m, int number, std::function<void()> beforeFailure = {})
        : m_(m), number_(number), beforeFailure_(std::move(beforeFailure)) {}

    bool atEnd() override;
    std::string_view nextLine() override;
    // Raises `number` through the error funnel, as a failure of this file's
    // reading: a step's own condition of the text it reads (a file that ends
    // inside a block, a line it cannot take).
    void fail(int number);

private:
    Machine& m_;
    int number_;
    std::function<void()> beforeFailure_;
};

}  // namespace screenlib
