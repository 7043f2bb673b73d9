// TXTWRITE: lists a text file on the screen in pages, or on the printer.
#pragma once

#include <string>

namespace screenlib {

class Machine;

// Lists `fileName` line by line. Device "s"/"S": from the row below
// `startRow`, at `column`, 23 lines to a page with a starting row of 1, a
// wait for a key after each full page; lines made of one form feed are
// skipped. Device "p"/"P": every line to the printer, form feeds included.
// Any other device letter (found at the first line read) gets a message, a
// wait and the end of the program. The file is file number 1 while the
// listing runs. Returns after a last wait whose key is left for the caller.
// The arguments are the caller's variables and are not changed.
void TXTWRITE(Machine& m, std::string& fileName, std::string& device, float& startRow, float& column);

// The same, for callers that pass values.
void TXTWRITE(Machine& m, std::string fileName, std::string device, double startRow, double column);

}  // namespace screenlib
