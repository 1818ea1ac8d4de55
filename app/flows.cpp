/*
 * Carries the panel's Connect, Play and Record score actions from the click to a background thread
 * and back. Each handler first refuses on the UI thread with a status text. It then either starts
 * a worker directly (connect, entry payment, score payment) or goes through RunStep, whose worker
 * posts a StepAnswer back by the window's serial. Play chains identity checks, a confirmation and
 * the entry payment. Record chains signing, pricing, a cost confirmation and the score payment.
 */
#include "app/flows.h"

#include <QLabel>
#include <QMessageBox>
#include <thread>

#include "app/main_window.h"
#include "app/texts.h"
#include "arcade/identity_check.h"
#include "base/result.h"
#include "config/config.h"

namespace app {
namespace {

// After the checks pass: the confirmation, then the entry payment.
void ConfirmAndPayEntry(MainWindow& w) {
    // Modal; Cancel or closing the box returns before any state changes.
    QMessageBox ask(QMessageBox::Question, text::kWindowTitle, QString::fromUtf8(text::kEnterQuestion),
                    QMessageBox::Ok | QMessageBox::Cancel, &w);
    ask.setDefaultButton(QMessageBox::Ok);
    if (ask.exec() != QMessageBox::Ok) return;

    // The working and paying-entry flags are set before the worker starts; the reply arrives
    // tagged PaymentKind::Enter through PostPaymentDone.
    w.SetWorking(true);
    w.SetPayingEntry(true);
    w.SetStatus(text::kStatusPayingEntry);
    // The worker captures the serial and a copy of the pay function, never the window itself, so
    // it touches no widget.
    std::thread([serial = w.Serial(), pay = w.Context().services.payEntry] {
        PostPaymentDone(serial, PaymentKind::Enter, pay());
    }).detach();
}

// After signing: the record goes on-chain.
void PayScoreRecord(MainWindow& w, const std::string& payload, int64_t cost) {
    w.SetWorking(true);
    // The cost is put between two fixed texts, e.g. 37 becomes the before text, then "37", then
    // the after text.
    w.SetStatus(text::kStatusRecordingScoreBefore + std::to_string(cost) + text::kStatusRecordingScoreAfter);
    std::thread([serial = w.Serial(), pay = w.Context().services.payScore, payload] {
        PostPaymentDone(serial, PaymentKind::ScoreRecord, pay(payload));
    }).detach();
}

}  // namespace

// A failed quote becomes a refusal marked stepFailed, worded like a failed payment. A good one
// passes the payload on with the quote's total as cost and its fee.
StepAnswer Priced(std::string payload, const base::Result<wallet::PaymentQuote>& quote) {
    if (!quote.ok()) {
        StepAnswer failed = Refuse("error: " + quote.message());
        failed.stepFailed = true;
        return failed;
    }
    StepAnswer answer = Pass(std::move(payload));
    answer.cost = quote->total;
    answer.fee = quote->fee;
    return answer;
}

bool ConfirmCost(QWidget* owner, const std::string& what, const StepAnswer& priced) {
    // At or below the threshold nothing is asked and the payment goes ahead. Above it the question
    // reads, for example, "Recording this score costs 150 sats, of which 149 is the network's fee
    // for its size."
    if (priced.cost <= text::kConfirmAboveSats) return true;
    const std::string question = what + " " + std::to_string(priced.cost) + " sats, of which " +
                                 std::to_string(priced.fee) + " is the network's fee for its size.\n\nPay it?";
    return QMessageBox::question(owner, text::kWindowTitle, QString::fromStdString(question),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void RunStep(MainWindow& w, const char* status, std::function<StepAnswer()> step,
             std::function<void(MainWindow&, const StepAnswer&)> done) {
    // Both flags are cleared on the UI thread before done runs, so done may start another step
    // with RunStep.
    w.SetWorking(true);
    w.SetBusy(true);
    w.SetStatus(status);
    std::thread([serial = w.Serial(), step = std::move(step), done = std::move(done)] {
        // step() runs on the worker while this lambda's captures are built; only its finished
        // answer is posted.
        PostToMainWindow(serial, [answer = step(), done](MainWindow& w) {
            w.SetBusy(false);
            w.SetWorking(false);
            done(w, answer);
        });
    }).detach();
}

void ConnectClicked(MainWindow& w) {
    // Refusals return the void SetStatus call, which ends the handler in one line.
    if (w.Working()) return w.SetStatus(text::kStatusAlreadyWorking);
    // The panel's copy of the wallet answers; it is read again after every
    // connect, unbind and payment.
    if (w.Wallet().connected) return w.SetStatus(text::kStatusAlreadyConnected);
    w.SetWorking(true);
    w.SetStatus(text::kStatusWaitingForSatchel);
    std::thread([serial = w.Serial(), connect = w.Context().services.connect] {
        PostConnectDone(serial, connect());
    }).detach();
}

void PlayClicked(MainWindow& w) {
    const ShellServices& s = w.Context().services;
    if (w.Working()) return w.SetStatus(text::kStatusAlreadyWorking);
    // The order is fixed: already working, then a run in play, then a replay; only the first that
    // applies is shown.
    if (w.Driver().phase == game::RunPhase::Playing) return w.SetStatus(text::kStatusFinishRunFirst);
    if (w.ReplayPlaying()) return w.SetStatus(text::kStatusStopReplayFirst);

    // The wallet's name and the platform's word on it (up to 14 s, failing
    // open) are asked on a worker; what the status line said before comes
    // back when they let the player on.
    const std::string before = w.Label(kStatusLine)->text().toStdString();
    // The service functions are copied in, so the worker reads no window state. The checks run in
    // order (connected, alias, frozen) and the first failure is returned.
    auto checks = [isConnected = s.isConnected, currentAlias = s.currentAlias, frozen = s.identityFrozen] {
        if (!isConnected()) return Refuse(text::kStatusConnectWalletFirst);
        if (currentAlias().empty())
            return Refuse(text::kPublishNameBefore + config::GetConfig().paymailDomain + text::kPublishNameAfter);
        if (frozen()) return Refuse(arcade::kIdentityFrozen);
        return Pass();
    };
    RunStep(w, text::kStatusCheckingIdentity, checks, [before](MainWindow& w, const StepAnswer& answer) {
        // done runs on the UI thread, so the modal confirmation that follows is opened from there.
        if (!answer.ok) return w.SetStatus(answer.refusal);
        w.SetStatus(before);
        ConfirmAndPayEntry(w);
    });
}

void RecordClicked(MainWindow& w) {
    const ShellServices& s = w.Context().services;
    const game::RunDriver& run = w.Driver();
    if (w.Working()) return w.SetStatus(text::kStatusAlreadyWorking);
    if (run.phase != game::RunPhase::Finished) return w.SetStatus(text::kStatusPlayFullRun);
    // The entry transaction id must be exactly 64 characters before signing is tried.
    if (run.enterTxid.size() != 64) return w.SetStatus(text::kStatusMissingEnterTxid);

    // Signing checks the signature against the platform's directory, which
    // may take its time: on a worker, with the run's score, entry and tape
    // as they are now.
    auto sign = [isConnected = s.isConnected, currentAlias = s.currentAlias, signScore = s.signScore,
                 quote = s.quoteScore, score = run.pendingScore, entry = run.enterTxid, tape = run.tape] {
        // Checked again on the worker, since the wallet may have changed since the run began.
        if (!isConnected() || currentAlias().empty()) return Refuse(text::kStatusConnectSameSatchel);
        const base::Result<std::string> record = signScore(score, entry, tape);
        if (!record.ok()) {
            // An empty error message falls back to the shared sign-failure text.
            StepAnswer failed = Refuse(record.message().empty() ? arcade::kScoreSignFailed : record.message());
            failed.stepFailed = true;
            return failed;
        }
        // The player sees the real price before anything is paid.
        return Priced(*record, quote(*record));
    };
    RunStep(w, text::kStatusSigningScore, sign, [](MainWindow& w, const StepAnswer& answer) {
        if (!answer.ok) return w.SetStatus(answer.refusal);
        // Declining puts the game-over text back on the status line, and nothing is paid.
        if (!ConfirmCost(&w, "Recording this score costs", answer)) return w.SetStatus(text::kStatusGameOver);
        PayScoreRecord(w, answer.payload, answer.cost);
    });
}

}  // namespace app
