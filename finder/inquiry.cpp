// The inquiry sources: keyboard and inquiry file, and the continuation.
#include "finder/postrak.h"

namespace finder {

// Until the search run is built, G leads back to the restart point.
Step Postrak::searchRunStart() { return Step::Restart; }
Step Postrak::inquiryDispatch() { return Step::Restart; }
Step Postrak::nextEntry() { return Step::Restart; }
Step Postrak::entryStep() { return Step::Restart; }
Step Postrak::continuation() { return Step::Restart; }

}  // namespace finder
