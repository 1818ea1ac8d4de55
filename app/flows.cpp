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
    QMessageBox ask(QMessageBox::Question, text::kWindowTitle, QString::fromUtf8(text::kEnterQuestion),
                    QMessageBox::Ok | QMessageBox::Cancel, &w);
    ask.setDefaultButton(QMessageBox::Ok);
    if (ask.exec() != QMessageBox::Ok) return;

    w.SetWorking(true);
    w.SetStatus(text::kStatusPayingEntry);
    std::thread([serial = w.Serial(), pay = w.Context().services.payEntry] {
        PostPaymentDone(serial, PaymentKind::Enter, pay());
    }).detach();
}

// After signing: the record goes on-chain.
void PayScoreRecord(MainWindow& w, const std::string& payload) {
    w.SetWorking(true);
    w.SetStatus(text::kStatusRecordingScore);
    std::thread([serial = w.Serial(), pay = w.Context().services.payScore, payload] {
        PostPaymentDone(serial, PaymentKind::ScoreRecord, pay(payload));
    }).detach();
}

}  // namespace

void RunStep(MainWindow& w, const char* status, std::function<StepAnswer()> step,
             std::function<void(MainWindow&, const StepAnswer&)> done) {
    w.SetWorking(true);
    w.SetBusy(true);
    w.SetStatus(status);
    std::thread([serial = w.Serial(), step = std::move(step), done = std::move(done)] {
        PostToMainWindow(serial, [answer = step(), done](MainWindow& w) {
            w.SetBusy(false);
            w.SetWorking(false);
            done(w, answer);
        });
    }).detach();
}

void ConnectClicked(MainWindow& w) {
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
    if (w.Driver().phase == game::RunPhase::Playing) return w.SetStatus(text::kStatusFinishRunFirst);

    // The wallet's name and the platform's word on it (up to 14 s, failing
    // open) are asked on a worker; what the status line said before comes
    // back when they let the player on.
    const std::string before = w.Label(kStatusLine)->text().toStdString();
    auto checks = [isConnected = s.isConnected, currentAlias = s.currentAlias, frozen = s.identityFrozen] {
        if (!isConnected()) return Refuse(text::kStatusConnectWalletFirst);
        if (currentAlias().empty())
            return Refuse(text::kPublishNameBefore + config::GetConfig().paymailDomain + text::kPublishNameAfter);
        if (frozen()) return Refuse(arcade::kIdentityFrozen);
        return Pass();
    };
    RunStep(w, text::kStatusCheckingIdentity, checks, [before](MainWindow& w, const StepAnswer& answer) {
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
    if (run.enterTxid.size() != 64) return w.SetStatus(text::kStatusMissingEnterTxid);

    // Signing checks the signature against the platform's directory, which
    // may take its time: on a worker, with the run's score, entry and tape
    // as they are now.
    auto sign = [isConnected = s.isConnected, currentAlias = s.currentAlias, signScore = s.signScore,
                 score = run.pendingScore, entry = run.enterTxid, tape = run.tape] {
        if (!isConnected() || currentAlias().empty()) return Refuse(text::kStatusConnectSameSatchel);
        const base::Result<std::string> record = signScore(score, entry, tape);
        if (!record.ok()) {
            StepAnswer failed = Refuse(record.message().empty() ? arcade::kScoreSignFailed : record.message());
            failed.stepFailed = true;
            return failed;
        }
        return Pass(*record);
    };
    RunStep(w, text::kStatusSigningScore, sign, [](MainWindow& w, const StepAnswer& answer) {
        if (!answer.ok) return w.SetStatus(answer.refusal);
        PayScoreRecord(w, answer.payload);
    });
}

}  // namespace app
