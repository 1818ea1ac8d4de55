/*
 * Keeps one registered main window behind a single mutex and turns worker results into queued
 * calls on the application object, so each handler runs on the UI thread. Registering hands out a
 * fresh serial that workers carry with their request. A post checks the window and serial once
 * when it is queued and again when the call runs. A result for a window that unregistered or was
 * replaced in between is therefore dropped along with its payload. The typed Post functions each
 * wrap one MainWindow callback around a moved payload.
 */
#include "messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>

#include "app/main_window.h"
#include "app/weekly_board.h"
#include "base/result.h"

namespace app {
namespace {

// Guards the registration. While the window is registered the application
// object exists too, so a post made under this lock always has a queue.
std::mutex& RegistryMutex() {
    // A function-local static is built on first use, so the mutex exists whichever translation
    // unit registers or posts first.
    static std::mutex mutex;
    return mutex;
}

MainWindow* g_window = nullptr;
// Serial of the registered window, or 0 while none is. g_lastSerial only grows, so the first
// window gets 1 and a second gets 2, and no serial repeats within a run.
uint64_t g_serial = 0;
uint64_t g_lastSerial = 0;

}  // namespace

uint64_t RegisterMainWindow(MainWindow* window) {
    std::lock_guard<std::mutex> hold(RegistryMutex());
    g_window = window;
    g_serial = ++g_lastSerial;
    return g_serial;
}

void UnregisterMainWindow(MainWindow* window) {
    std::lock_guard<std::mutex> hold(RegistryMutex());
    // A window that was already replaced leaves its successor's registration alone.
    if (g_window != window) return;
    g_window = nullptr;
    g_serial = 0;
}

MainWindow* LiveMainWindow() {
    std::lock_guard<std::mutex> hold(RegistryMutex());
    return g_window;
}

void PostToMainWindow(uint64_t serial, std::function<void(MainWindow&)> handler) {
    std::lock_guard<std::mutex> hold(RegistryMutex());
    if (!g_window || (serial != 0 && serial != g_serial)) return;  // the handler and its payload go here
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [serial, handler = std::move(handler)] {
            MainWindow* window = nullptr;
            {
                std::lock_guard<std::mutex> hold(RegistryMutex());
                // Checked again on the UI thread, because the window may have unregistered or been
                // replaced since the post. The handler runs after the lock is released, so it may
                // itself register, unregister or post without locking the non-recursive mutex
                // twice.
                if (g_window && (serial == 0 || serial == g_serial)) window = g_window;
            }
            if (window) handler(*window);
        },
        Qt::QueuedConnection);
}

void PostConnectDone(uint64_t serial, base::Result<void> result) {
    PostToMainWindow(serial, [result = std::move(result)](MainWindow& w) { w.OnConnectDone(result); });
}

void PostLogText(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Trailing newlines and carriage returns are stripped first, so a text made only of line
    // breaks posts nothing.
    if (text.empty()) return;
    // Serial 0 sends a log line to whichever window lives.
    PostToMainWindow(0, [text = std::move(text)](MainWindow& w) { w.SetStatus(text); });
}

void PostPaymentDone(uint64_t serial, PaymentKind kind, wallet::PaymentResult result) {
    PostToMainWindow(serial, [kind, result = std::move(result)](MainWindow& w) { w.OnPaymentDone(kind, result); });
}

void PostPotDone(uint64_t serial, std::optional<PotAnswer> pot) {
    PostToMainWindow(serial, [pot = std::move(pot)](MainWindow& w) { w.OnPotDone(pot); });
}

void PostBalanceDone(uint64_t serial, BalanceAnswer balance) {
    PostToMainWindow(serial, [balance](MainWindow& w) { w.OnBalanceDone(balance); });
}

void PostUpdateDone(uint64_t serial, std::optional<int32_t> latestBuild) {
    PostToMainWindow(serial, [latestBuild](MainWindow& w) { w.OnUpdateDone(latestBuild); });
}

void PostBoardDone(uint64_t serial, BoardLoad load) {
    PostToMainWindow(serial, [load = std::move(load)](MainWindow& w) { OnBoardDone(w, load); });
}

}  // namespace app
