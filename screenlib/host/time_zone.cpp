// The local time zone, read once while many dates are converted.
#include "screenlib/host/time_zone.h"

#include <cstdlib>
#include <ctime>

namespace screenlib::host {

TimeZoneReadOnce::TimeZoneReadOnce() {
    if (!std::getenv("TZ")) set_ = ::setenv("TZ", ":/etc/localtime", 0) == 0;
    ::tzset();
}

TimeZoneReadOnce::~TimeZoneReadOnce() {
    if (!set_) return;
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace screenlib::host
