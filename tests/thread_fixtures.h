// Two saved-messages files whose messages form threads, shared by the tests of
// hdrbase search --output=threads and of postview's thread screen.
#pragma once

#include <string>

#include "support/saved_messages.h"

namespace threadtest {

// A " BBS:" reply chain in one conference: 300 starts it, 301 answers 300,
// 302 answers 301 and 303 answers 300 again; 304 in the same conference
// answers nothing; 305, in another conference, names 300 but cannot answer it.
inline std::string bbsChain() {
    using testsupport::olxMessage;
    const std::string board = "Lantern Hill BBS", conf = "Gardeners' Corner";
    return testsupport::dosText(testsupport::join({
        olxMessage(board, "10-14-92 09:00", "300", "Marta Quayle", "All", "Seed swap", conf, "Saturday.", "0"),
        olxMessage(board, "10-14-92 10:00", "301", "Tobias Wren", "Marta Quayle", "Beans", conf, "Runner beans.", "300"),
        olxMessage(board, "10-15-92 11:00", "302", "Ina Farrow", "Tobias Wren", "Which beans?", conf, "Old ones?", "301"),
        olxMessage(board, "10-16-92 12:00", "303", "Hollis Brand", "Marta Quayle", "Re: Seed swap", conf, "Tables.", "300"),
        olxMessage(board, "10-17-92 13:00", "304", "Greta Lind", "All", "Frost dates", conf, "Early frost.", "0"),
        olxMessage(board, "10-17-92 14:00", "305", "Pavel Ostrow", "All", "Seed swap", "Kitchen", "Recipes.", "300"),
    }));
}

// A BlueWave chain by subject alone: "Antenna" and its replies "Re: Antenna",
// "RE: Antenna" and "Re^2: antenna", each the reply of the latest before it;
// "Tower" stands alone.
inline std::string blueWaveChain() {
    using testsupport::bwMessage;
    const std::string area = "CEDAR HOLLOW - RADIO";
    return testsupport::dosText(testsupport::join({
        bwMessage(area, "10", "11-02-92", "08:00", "Pavel Ostrow", "All", "Antenna", "A long wire."),
        bwMessage(area, "11", "11-02-92", "09:00", "Greta Lind", "Pavel Ostrow", "Re: Antenna", "A dipole."),
        bwMessage(area, "12", "11-03-92", "10:00", "Hollis Brand", "All", "Tower", "Forty feet."),
        bwMessage(area, "13", "11-04-92", "11:00", "Pavel Ostrow", "Greta Lind", "RE: Antenna", "Too long."),
        bwMessage(area, "14", "11-05-92", "12:00", "Ina Farrow", "Pavel Ostrow", "Re^2: antenna", "Ground it."),
    }));
}

}  // namespace threadtest
