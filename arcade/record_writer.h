// Who writes a record and when: the connected wallet's paymail alias and
// receive address, and the clock. The programs read them at their edge and
// pass them in, so that building a record reads no process state.
#pragma once

#include <cstdint>
#include <string>

namespace arcade {

struct RecordWriter {
    std::string alias;    // the connected wallet's paymail alias; empty when none
    std::string payAddr;  // its receive address; empty when no wallet loads
    int64_t now = 0;      // Unix seconds
};

// The connected wallet's alias (brought up to date first) and receive
// address, and the current time. Takes the wallet mutex.
RecordWriter CurrentRecordWriter();

}  // namespace arcade
