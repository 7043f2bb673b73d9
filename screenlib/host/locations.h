// Where the program runs and where it was installed, as host paths.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace screenlib::host {

// The current directory ("." when it cannot be told).
std::string currentDirectory();

// The directory of the running executable with a "/" at its end, or "" when
// it cannot be told.
std::string programDirectory();

// The first of `candidates` (paths relative to the program's directory) that
// can be read, with its links and ".." resolved; "" when none can.
std::string installedFile(std::initializer_list<std::string_view> candidates);

}  // namespace screenlib::host
