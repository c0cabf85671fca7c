#include "os.h"

namespace os {

int watchTerminationRequests() { return -1; }

void drainTerminationRequests() { }

int terminationRequest() { return 0; }

} // namespace os
