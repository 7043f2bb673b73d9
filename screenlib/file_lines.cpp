// A file's lines through the machine's error funnel.
#include "screenlib/file_lines.h"

namespace screenlib {

void FileLines::fail(int number) {
    reader_ = nullptr;  // the handler may close the file
    if (beforeFailure_) beforeFailure_();
    m_.raise(number);
}

}  // namespace screenlib
