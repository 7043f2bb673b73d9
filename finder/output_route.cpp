// The output route of one search, chosen once from the output mode.
#include "finder/output_route.h"

#include <utility>

#include "finder/postrak.h"
#include "routes/message_routes.h"

namespace finder {

namespace {

// An output mode that names no route: the message found goes nowhere.
class NoRoute final : public messages::MessageSink {
public:
    void start() override {}
    void line(const std::string&) override {}
    void end(const std::string&) override {}
};

}  // namespace

std::unique_ptr<messages::MessageSink> outputRoute(screenlib::Machine& m, const Settings& s, std::string firstLine,
                                                   std::string diskPath) {
    const auto mode = s.outputMode();
    if (mode == OutputMode::Screen) return std::make_unique<routes::ScreenRoute>(m, s, std::move(firstLine));
    if (mode == OutputMode::Printer) return std::make_unique<routes::PrinterRoute>(m, std::move(firstLine));
    // Opened when the message is found; the search's clean-up closes it.
    if (mode == OutputMode::Disk)
        return std::make_unique<routes::DiskRoute>(m, kOutputFileNumber, std::move(firstLine), std::move(diskPath));
    return std::make_unique<NoRoute>();
}

std::string Postrak::diskOutputPath() const {
    // Set by the Output menu only; with the disk route taken from the
    // settings file it is still empty, and the menu's default applies.
    return outputPath.empty() ? defaultOutputPath(s) : outputPath;
}

}  // namespace finder
