// CHGCOLOR: the colour editor, one keystroke per step.
#pragma once

#include <cstdint>

namespace screenlib {

class Machine;

// Shows a window on page 0 with a sample of each colour and steps a colour on
// (15 wraps to 0) for F (normal), E (highlight), A (alarm) or B (background),
// in either case. The first other key returns, with the four caller variables
// as stepped so far, page 0 active and visible, and the alarm colour on the
// background in force.
void CHGCOLOR(Machine& m, std::int16_t& background, std::int16_t& normal, std::int16_t& highlight,
              std::int16_t& alarm);

}  // namespace screenlib
