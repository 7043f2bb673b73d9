// The message search: unzip batch, window scan, copy, clean-up.
#include "finder/postrak.h"

namespace finder {

Step Postrak::searchStart() { return Step::Restart; }

}  // namespace finder
