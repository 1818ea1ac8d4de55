/*
 * The handler only sets a sig_atomic_t flag; StopRequested lets a polling loop, like the window's
 * 100 ms timer, see it and stop.
 */
#include "stop_signal.h"

#include <csignal>

namespace satchel {
namespace {

volatile std::sig_atomic_t gStop = 0;

void OnStopSignal(int) { gStop = 1; }

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return gStop != 0; }

}  // namespace satchel
