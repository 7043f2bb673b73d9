// The READER code of the settings as a header layout.
#include "finder/reader_format.h"

#include <cmath>

namespace finder {

std::optional<ReaderFormat> readerFormat(double reader) {
    const double code = std::nearbyint(reader);  // the default rounding: half to even
    if (!(code >= 0 && code <= 255)) return std::nullopt;
    return code == 2 ? ReaderFormat::BlueWave : ReaderFormat::Olx;
}

}  // namespace finder
