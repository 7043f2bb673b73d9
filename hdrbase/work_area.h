// The files of a work area as hdrbase and postview find them: the settings
// file of the current directory, the database it names, and the inquiry file
// written from a list of matches.
#pragma once

#include <string>
#include <vector>

#include "messages/settings.h"

namespace hdrbase {

// The current directory, to name where a relative path was looked for.
std::string currentDirectory();

// "postrak.set" of the current directory; a Failure that says why it cannot be
// read, and where it was looked for; for a missing file `whereItRuns` says
// from where the program runs.
messages::Settings workAreaSettings(
    const std::string& whereItRuns = "hdrbase runs from the directory that holds it, or from DIR with -C DIR");

// The host path of the database, DBDATAPATH\HEADERNAME.db, in a directory that
// exists; from the root, so that every message about it names where it is.
std::string databasePath(const messages::Settings& s);

// What writeInquiryFile wrote: how many entries, the host name of the file,
// and why each record passed over was.
struct InquiryWritten {
    std::size_t entries = 0;
    std::string where;
    std::vector<std::string> passedOver;
};

// The host name of the inquiry file DBDATAPATH\INQFILE; a Failure when INQFILE is empty.
std::string inquiryFileName(const messages::Settings& s);

// Writes one inquiry line for each message of `records` (a message named twice
// is written once), in their order, as DBDATAPATH\INQFILE: replaced whole
// (written beside it and renamed over it) or, with `append`, added to its end
// behind a line end. A record whose unique file name postrak cannot fetch (a
// database filled before imports refused such names may hold one) is passed
// over: a line end in it would split its inquiry line. With no entry left the
// file is left as it was. A Failure names the file and why.
InquiryWritten writeInquiryFile(const messages::Settings& s, const std::vector<std::string>& records, bool append);

// The line that postrak's output routes write ahead of the record's message
// when it finds the message from the inquiry line written for it.
std::string extractedPathOf(const std::string& record);

// The two lines that tell what writeInquiryFile did and how postrak reads it.
std::string inquiryReport(const InquiryWritten& w, bool append);

}  // namespace hdrbase
