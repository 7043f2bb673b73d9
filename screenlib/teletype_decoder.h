// A child program's output bytes made into the PC bytes a teletype shows.
#pragma once

#include <string>
#include <string_view>

namespace screenlib {

// Escape sequences are dropped (CSI, OSC and the other strings, two-byte
// escapes), as are NUL and DEL; UTF-8 becomes PC characters ("?" for one the
// set lacks); other control bytes pass for the teletype to act on. A sequence
// or UTF-8 character cut off at the end of one feed is finished by the next.
class TeletypeDecoder {
public:
    std::string feed(std::string_view bytes);

private:
    enum class State { Text, Escape, Intermediate, Csi, String, StringEscape };

    void flushText(std::string& out);

    State state_ = State::Text;
    std::string text_;  // UTF-8 text not yet converted
};

}  // namespace screenlib
