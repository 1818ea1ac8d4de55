// The three panel actions that reach the wallet: Connect, Play and Record
// score. Each checks its conditions in a fixed order and shows the first
// that fails on the status line. The checks that read the wallet or ask the
// platform, and the signing, run on a worker inside the working state, so
// the window keeps answering while they wait; then one more worker pays, and
// the main window handles its reply.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/result.h"
#include "wallet/pay.h"

class QWidget;

namespace app {

class MainWindow;

void ConnectClicked(MainWindow& w);
void PlayClicked(MainWindow& w);
void RecordClicked(MainWindow& w);

// What a step taken on a worker hands back to the UI thread: the text to go
// on with (a signed record, say), or the refusal the player sees.
struct StepAnswer {
    bool ok = false;
    std::string payload;      // when ok
    std::string refusal;      // when not: the flow's own text, or the failing step's
    bool stepFailed = false;  // the step itself failed, rather than a condition before it
    int64_t cost = 0;         // what paying the payload costs, fee included
    int64_t fee = 0;          // of which the network's fee
};

inline StepAnswer Pass(std::string payload = {}) { return {true, std::move(payload), {}, false}; }
inline StepAnswer Refuse(std::string text) { return {false, {}, std::move(text), false}; }

// A signed payload with what paying it costs, or the reason it cannot be
// paid ("error: " and the wallet's words, as a failed payment shows them).
StepAnswer Priced(std::string payload, const base::Result<wallet::PaymentQuote>& quote);

// Asks before a payment above text::kConfirmAboveSats: `what` is the
// question's first part ("Recording this score costs"). True to pay.
bool ConfirmCost(QWidget* owner, const std::string& what, const StepAnswer& priced);

// Runs `step` on a worker inside the working state: the buttons as while
// working, `status` on the status line and a busy cursor. On the UI thread
// the working state ends and `done` takes the answer (and may start the
// next worker). A window that is gone by then gets nothing.
void RunStep(MainWindow& w, const char* status, std::function<StepAnswer()> step,
             std::function<void(MainWindow&, const StepAnswer&)> done);

}  // namespace app
