// The local time zone, read once while many dates are converted.
#pragma once

namespace screenlib::host {

// While it lives, the local time zone is read once rather than for every date
// conversion: with TZ unset, the C library looks at the zone file again on
// every conversion, and libzip converts the date of every entry when it opens
// an archive. TZ names meanwhile the same file that an unset TZ stands for, so
// every date stays as it was; a TZ already set is left as it is. The end puts
// the environment back (unset again), so that programs started later get the
// environment as it was. Single-threaded use only, as for setenv.
class TimeZoneReadOnce {
public:
    TimeZoneReadOnce();
    ~TimeZoneReadOnce();
    TimeZoneReadOnce(const TimeZoneReadOnce&) = delete;
    TimeZoneReadOnce& operator=(const TimeZoneReadOnce&) = delete;

private:
    bool set_ = false;
};

}  // namespace screenlib::host
