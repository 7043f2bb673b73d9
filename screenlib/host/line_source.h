// The next line of a text: the one shape in which every reader of lines takes them.
#pragma once

#include <string_view>

namespace screenlib {

// A text read once from the top, line by line: the file layer's line reader,
// a file read through the machine's error funnel, an archive member, a list in
// a test.
class LineSource {
public:
    virtual ~LineSource() = default;
    // True when no line is left.
    virtual bool atEnd() = 0;
    // The next line, without its line end. The view stays good until the next
    // line is read; asking atEnd in between keeps it.
    virtual std::string_view nextLine() = 0;
};

}  // namespace screenlib
