// Results of worker threads, delivered to the main window on the UI thread.
// Each message is a queued call that owns its payload; a message for a
// window that is gone (or for an earlier window) is dropped, and its payload
// freed with it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/wallet_bridge.h"
#include "base/result.h"

namespace app {

class MainWindow;

// Payment kinds of a payment result.
enum class PaymentKind : int { Enter = 1, ScoreRecord = 2, Report = 3 };

// The window registers itself while it lives; each window gets a new serial,
// which workers take along so that their answer reaches the window that
// asked. Serial 0 means whichever window lives.
uint64_t RegisterMainWindow(MainWindow* window);
void UnregisterMainWindow(MainWindow* window);
// The live window, on the UI thread only.
MainWindow* LiveMainWindow();

// Queues `handler` to run on the UI thread with the window of `serial`.
void PostToMainWindow(uint64_t serial, std::function<void(MainWindow&)> handler);

void PostConnectDone(uint64_t serial, base::Result<void> result);
void PostLogText(std::string text);
void PostPaymentDone(uint64_t serial, PaymentKind kind, wallet::PaymentResult result);
void PostPotDone(uint64_t serial, std::optional<PotAnswer> pot);
void PostBalanceDone(uint64_t serial, BalanceAnswer balance);
void PostUpdateDone(uint64_t serial, std::optional<int32_t> latestBuild);
void PostBoardDone(uint64_t serial, BoardLoad load);

}  // namespace app
