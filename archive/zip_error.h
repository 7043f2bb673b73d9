// What libzip says of an error, as every program that reads or writes archives reports it.
#pragma once

#include <zip.h>

#include <string>

namespace archive {

// The text of a libzip error, with the system's reason where there is one.
std::string zipErrorText(zip_error_t* error);
std::string zipErrorText(int zipErrorCode, int systemErrno = 0);

}  // namespace archive
