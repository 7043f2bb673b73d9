// The PC's number format.
#include "screenlib/host/number_format.h"

#include <cmath>
#include <cstdio>

namespace screenlib {

std::string formatNumber(double value) {
    // Negative zero is not below zero and so gets the blank; fabs then removes its sign from the
    // digits.
    std::string s = value < 0 ? "-" : " ";
    double a = std::fabs(value);
    char buf[64];
    // From ten million up even whole numbers take the other branch, where 12345678 becomes
    // 1.234568E+07.
    if (a == std::floor(a) && a < 1e7) {
        std::snprintf(buf, sizeof buf, "%.0f", a);
    } else {
        // Single precision shows at most seven significant digits.
        std::snprintf(buf, sizeof buf, "%.7G", a);
        std::string t = buf;
        if (t.find('E') == std::string::npos && t.find('.') != std::string::npos) {
            while (!t.empty() && t.back() == '0') t.pop_back();
            if (!t.empty() && t.back() == '.') t.pop_back();
        }
        // Drops the zero before the point: -0.25 ends as "-.25 ".
        if (t.size() > 1 && t[0] == '0' && t[1] == '.') t.erase(0, 1);
        std::snprintf(buf, sizeof buf, "%s", t.c_str());
    }
    s += buf;
    s += ' ';
    return s;
}

}  // namespace screenlib
