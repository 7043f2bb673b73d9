// The output route of one search: where the message found goes, chosen once
// from the output mode of the settings.
#pragma once

#include <memory>
#include <string>

#include "finder/settings.h"
#include "messages/message_scan.h"
#include "screenlib/machine.h"

namespace finder {

// The route that the settings' output mode names (routes/message_routes.h):
// the screen (a fresh screen, page by page, then the continuation prompt), the
// printer (one print job) or the disk (appended to `diskPath` as file
// kOutputFileNumber). Each writes `firstLine`, the extracted file's path, ahead
// of the message. An output mode that is none of the three writes nothing.
std::unique_ptr<messages::MessageSink> outputRoute(screenlib::Machine& m, const Settings& s, std::string firstLine,
                                                   std::string diskPath);

}  // namespace finder
