// The READER code of the settings as a header layout.
#include "messages/reader_format.h"

#include <cmath>

namespace messages {

std::optional<ReaderFormat> readerFormat(double reader) {
    const double code = std::nearbyint(reader);  // the default rounding: half to even
    if (!(code >= 0 && code <= 255)) return std::nullopt;
    return code == 2 ? ReaderFormat::BlueWave : ReaderFormat::Olx;
}

}  // namespace messages
