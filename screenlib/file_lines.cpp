// A file's lines through the machine's error funnel.
#include "screenlib/file_lines.h"

#include "screenlib/machine.h"

namespace screenlib {

bool FileLines::atEnd() {
    try {
        return m_.files().eof(number_);
    } catch (const HostError& e) {
        fail(e.number);
        return false;
    }
}

std::string_view FileLines::nextLine() {
    try {
        return m_.files().readLineView(number_);
    } catch (const HostError& e) {
        fail(e.number);
        return {};
    }
}

void FileLines::fail(int number) {
    if (beforeFailure_) beforeFailure_();
    m_.raise(number);
}

}  // namespace screenlib
