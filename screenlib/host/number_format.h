// The PC's number format, shared by the screen's number output and the
// settings file's numeric items.
#pragma once

#include <string>

namespace screenlib {

// A blank or "-", the digits (whole numbers below ten million as integers,
// others with at most seven significant digits and no leading zero), one blank.
std::string formatNumber(double value);

}  // namespace screenlib
