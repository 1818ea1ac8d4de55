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

void ShowStatusNow(MainWindow& w, const char* text) {
    w.SetStatus(text);
    w.Label(kStatusLine)->repaint();
}

void ConnectClicked(MainWindow& w) {
    const ShellServices& s = w.Context().services;
    if (w.Working()) return w.SetStatus(text::kStatusAlreadyWorking);
    if (s.isConnected()) return w.SetStatus(text::kStatusAlreadyConnected);
    w.SetWorking(true);
    w.SetStatus(text::kStatusWaitingForSatchel);
    std::thread([serial = w.Serial(), connect = s.connect] { PostConnectDone(serial, connect()); }).detach();
}

void PlayClicked(MainWindow& w) {
    const ShellServices& s = w.Context().services;
    if (w.Working()) return w.SetStatus(text::kStatusAlreadyWorking);
    if (w.Driver().phase == game::RunPhase::Playing) return w.SetStatus(text::kStatusFinishRunFirst);
    if (!s.isConnected()) return w.SetStatus(text::kStatusConnectWalletFirst);
    if (s.currentAlias().empty())
        return w.SetStatus(text::kPublishNameBefore + config::GetConfig().paymailDomain + text::kPublishNameAfter);

    // The platform is asked on the UI thread (fails open, up to 14 s); the
    // status line says why the window waits, and what it said before comes
    // back when the answer lets the player on.
    const QString before = w.Label(kStatusLine)->text();
    ShowStatusNow(w, text::kStatusCheckingIdentity);
    if (s.identityFrozen()) return w.SetStatus(arcade::kIdentityFrozen);
    w.SetStatus(before.toStdString());

    QMessageBox ask(QMessageBox::Question, text::kWindowTitle, QString::fromUtf8(text::kEnterQuestion),
                    QMessageBox::Ok | QMessageBox::Cancel, &w);
    ask.setDefaultButton(QMessageBox::Ok);
    if (ask.exec() != QMessageBox::Ok) return;

    w.SetWorking(true);
    w.SetStatus(text::kStatusPayingEntry);
    std::thread([serial = w.Serial(), pay = s.payEntry] {
        PostPaymentDone(serial, PaymentKind::Enter, pay());
    }).detach();
}

void RecordClicked(MainWindow& w) {
    const ShellServices& s = w.Context().services;
    game::RunDriver& run = w.Driver();
    if (w.Working()) return w.SetStatus(text::kStatusAlreadyWorking);
    if (run.phase != game::RunPhase::Finished) return w.SetStatus(text::kStatusPlayFullRun);
    if (run.enterTxid.size() != 64) return w.SetStatus(text::kStatusMissingEnterTxid);
    if (!s.isConnected() || s.currentAlias().empty()) return w.SetStatus(text::kStatusConnectSameSatchel);

    // Signing checks the signature against the platform's directory on the
    // UI thread; the status line says so while it runs.
    ShowStatusNow(w, text::kStatusSigningScore);
    const base::Result<std::string> record = s.signScore(run.pendingScore, run.enterTxid, run.tape);
    if (!record.ok()) return w.SetStatus(record.message().empty() ? arcade::kScoreSignFailed : record.message());

    w.SetWorking(true);
    w.SetStatus(text::kStatusRecordingScore);
    std::thread([serial = w.Serial(), pay = s.payScore, payload = *record] {
        PostPaymentDone(serial, PaymentKind::ScoreRecord, pay(payload));
    }).detach();
}

}  // namespace app
