// The Input, Output and Documentation menus.
#include "finder/postrak.h"

namespace finder {

// Until these menus are built, their keys lead back to the restart point.
Step Postrak::inputMenu() { return Step::Restart; }
Step Postrak::outputMenu() { return Step::Restart; }
Step Postrak::documentationMenu() { return Step::Restart; }

}  // namespace finder
