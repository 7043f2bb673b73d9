// The output filter between a child program and the teletype.
#include "screenlib/teletype_decoder.h"

#include "screenlib/host/cp437.h"
#include "screenlib/host/utf8.h"

namespace screenlib {

// Filters a child's output byte by byte through a state machine, gathering printable bytes and
// converting them in batches. The state and the unconverted text outlive each call, so one decoder
// has to see a whole stream, in order.
std::string TeletypeDecoder::feed(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        switch (state_) {
        case State::Text:
            if (c == 0x1b) {
                flushText(out);
                state_ = State::Escape;
            } else if (c < 0x20 || c == 0x7f) {
                // The gathered text goes out first, so that the control byte keeps its place after
                // it.
                flushText(out);
                if (c != 0 && c != 0x7f) out.push_back(ch);
            } else {
                text_.push_back(ch);
            }
            break;
        case State::Escape:
            if (c == '[')
                state_ = State::Csi;
            else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_')
                state_ = State::String;
            else if (c >= 0x20 && c <= 0x2f)
                state_ = State::Intermediate;
            else
                state_ = State::Text;
            break;
        case State::Intermediate:
            // The first byte outside this range ends the escape and is dropped with it, like the
            // last B of ESC ( B.
            if (c < 0x20 || c > 0x2f) state_ = State::Text;
            break;
        case State::Csi:
            if (c == 0x1b)
                state_ = State::Escape;
            else if (c >= 0x40 && c <= 0x7e)
                state_ = State::Text;
            break;
        case State::String:
            if (c == 7)
                state_ = State::Text;
            else if (c == 0x1b)
                state_ = State::StringEscape;
            break;
        // An escape not followed by a backslash leaves the decoder inside the string, still
        // dropping bytes.
        case State::StringEscape: state_ = c == '\\' ? State::Text : State::String; break;
        }
    }
    // Keep back a UTF-8 character that the next feed completes.
    std::size_t keep = utf8::incompleteTail(text_);
    // If the text ends in "a" E2 94, keep is 2: "a" is converted now and two bytes wait for the
    // third.
    std::string rest = text_.substr(text_.size() - keep);
    text_.resize(text_.size() - keep);
    flushText(out);
    text_ = std::move(rest);
    return out;
}

void TeletypeDecoder::flushText(std::string& out) {
    if (text_.empty()) return;
    out += utf8ToCp437(text_);
    text_.clear();
}

}  // namespace screenlib
