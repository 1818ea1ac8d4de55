// SIGINT and SIGTERM as a request to stop: long-running commands and the
// window finish their work and end normally instead of dying mid-write.
#pragma once

namespace satchel {

void CatchStopSignals();
bool StopRequested();

}  // namespace satchel
