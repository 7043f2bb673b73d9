// The Change menu: colours, the ten path screens and the reader screen.
#include "finder/postrak.h"

namespace finder {

// Until this menu is built, its key leads back to the restart point.
Step Postrak::changeMenu() { return Step::Restart; }

}  // namespace finder
