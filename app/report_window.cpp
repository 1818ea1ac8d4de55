/*
 * Builds the Report window and runs its send flow. The window paints fixed help cards and holds a
 * plain-text field capped by LimitField. A Send button calls SendReportClicked, which checks the
 * wallet, signs the trimmed text and gets a quote on a worker through RunStep. Back on the UI
 * thread it asks for confirmation and starts the fee payment on another worker, whose result
 * returns as a Report payment message. CloseSentReport empties the field before it closes the
 * window.
 */
#include "app/report_window.h"

#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <thread>

#include "app/flows.h"
#include "app/main_window.h"
#include "app/secondary_window.h"
#include "app/texts.h"
#include "app/window_art.h"
#include "arcade/report.h"
#include "base/result.h"
#include "config/config.h"

namespace app {
namespace {

constexpr QSize kReportSize{600, 640};
constexpr int kReportClose = 1403;
// More than the field holds: the field's limit, not this cut, bounds a report.
constexpr int kFieldReadLimit = 2200;
constexpr const char* kSigningReport = "Encrypting and signing the report...";

void PaintReport(QPainter& p, const game::Sprites& sprites, const game::UiFonts& fonts) {
    const int width = kReportSize.width();
    art::DrawCommonHeader(p, width, sprites, fonts);
    const int right = width - 24;
    const QRect what(QPoint(24, 88), QPoint(right - 1, 216 - 1));
    art::DrawCardLines(p, art::DrawSectionCard(p, what, "What this is", fonts), right,
                       {"Bug reports and abuse. Not email.", "Encrypted to the architect."}, fonts);
    const QRect include(QPoint(24, 232), QPoint(right - 1, 386 - 1));
    art::DrawCardLines(p, art::DrawSectionCard(p, include, "What to include", fonts), right,
                       {"What broke, or who abused.", "A score txid if you have one.", "2,000 characters at most."},
                       fonts);
    p.setFont(fonts.labels);
    p.setPen(art::kMuted);
    p.drawText(QRect(QPoint(310, 568), QPoint(right - 1, 604 - 1)),
               Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
               "Report spam protection fee.");
}

// Keeps the field at the limit, without splitting a character in two.
void LimitField(QPlainTextEdit* field) {
    const QString text = field->toPlainText();
    if (text.size() <= kMaxReportChars) return;
    int keep = kMaxReportChars;
    // If the cut would leave the first half of a surrogate pair at the end, it moves back one so
    // the whole pair is dropped.
    if (text.at(keep - 1).isHighSurrogate()) --keep;
    QTextCursor cursor = field->textCursor();
    // The cursor stays where it was, or moves to the new end if it sat beyond it.
    const int at = std::min(cursor.position(), keep);
    // Signals are blocked because setPlainText would otherwise raise textChanged and re-enter this
    // function.
    const QSignalBlocker quiet(field);
    field->setPlainText(text.left(keep));
    cursor = field->textCursor();
    cursor.setPosition(at);
    field->setTextCursor(cursor);
}

QPlainTextEdit* AddField(QWidget* window, const game::UiFonts& fonts) {
    auto* field = new QPlainTextEdit(window);
    field->setObjectName(QString::number(kReportField));
    field->setGeometry(24, 402, 552, 148);
    field->setFont(fonts.buttons);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus out of the field instead of typing a tab.
    field->setTabChangesFocus(true);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, QColor(8, 18, 36));
    palette.setColor(QPalette::Text, art::kPale);
    field->setPalette(palette);
    // Runs after every change, so a paste beyond the limit is cut at once.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field] { LimitField(field); });
    return field;
}

void PayReportFee(MainWindow& w, const std::string& payload) {
    // Working stays set until the payment message comes back, which keeps other wallet actions
    // from overlapping the payment.
    w.SetWorking(true);
    w.SetStatus(arcade::kReportSending);
    // The worker carries the window's serial, so the payment result reaches only the window that
    // asked for it.
    std::thread([serial = w.Serial(), pay = w.Context().services.payReport, payload] {
        PostPaymentDone(serial, PaymentKind::Report, pay(payload));
    }).detach();
}

}  // namespace

std::optional<std::string> ReportText(const QString& field) {
    // At most kFieldReadLimit characters are read and trimmed. An empty text, or one over
    // kMaxReportBytes bytes of UTF-8, yields no text.
    const std::string text = field.left(kFieldReadLimit).trimmed().toStdString();
    if (text.empty() || text.size() > kMaxReportBytes) return std::nullopt;
    return text;
}

void SendReportClicked(MainWindow& w, QWidget* window, const QString& field) {
    const ShellServices& s = w.Context().services;
    // A send while any wallet action is running only sets the status.
    if (w.Working()) return w.SetStatus(text::kStatusAlreadyWorking);

    // The wallet's name, the encryption (which reads the wallet) and the
    // signing (which asks the platform's directory) run on a worker; the
    // text is taken as it is now.
    auto prepare = [isConnected = s.isConnected, currentAlias = s.currentAlias, signReport = s.signReport,
                    quote = s.quoteReport, text = ReportText(field)] {
        // Refusals come in order: first no connection or no published name, then no usable text.
        if (!isConnected() || currentAlias().empty())
            return Refuse("Connect Satchel and publish a @" + config::GetConfig().paymailDomain + " name first.");
        if (!text) return Refuse(kWriteReport);
        const base::Result<std::string> report = signReport(*text);
        if (!report.ok()) {
            // A signing failure is flagged so that it shows as a warning rather than as
            // information.
            StepAnswer failed = Refuse(report.message());
            failed.stepFailed = true;
            return failed;
        }
        return Priced(*report, quote(*report));
    };
    // The status from before signing is restored once the step ends, unless the fee payment
    // starts.
    const std::string before = w.Label(kStatusLine)->text().toStdString();
    RunStep(w, kSigningReport, prepare,
            [before, where = QPointer<QWidget>(window)](MainWindow& w, const StepAnswer& a) {
                // The report window may close while the step runs. The QPointer then reads null,
                // and the dialogs fall back to the main window.
                QWidget* owner = where ? where.data() : &w;
                if (a.ok && ConfirmCost(owner, "Sending this report costs", a)) return PayReportFee(w, a.payload);
                w.SetStatus(before);
                // A declined cost restores the status and stops without a dialog.
                if (a.ok) return;
                const QString text = QString::fromStdString(a.refusal);
                if (a.stepFailed)
                    QMessageBox::warning(owner, arcade::kReportTitle, text);
                else
                    QMessageBox::information(owner, arcade::kReportTitle, text);
            });
}

void CloseSentReport(QWidget* window) {
    // A null window is ignored.
    if (!window) return;
    // Emptied first: the text is gone even where the window outlives this.
    if (auto* field = window->findChild<QPlainTextEdit*>(QString::number(kReportField))) field->clear();
    window->close();
}

QWidget* MakeReportWindow(MainWindow& w) {
    const ShellContext& ctx = w.Context();
    auto* window = new SecondaryWindow(
        w, "OrbweaveWyrmstrikeReport", "Report", {kReportSize},
        [sprites = ctx.sprites, fonts = ctx.fonts](QPainter& p) { PaintReport(p, *sprites, *fonts); });
    QPlainTextEdit* field = AddField(window->Content(), *ctx.fonts);
    window->AddButton(kReportSendButton, "Send report", QRect(24, 568, 150, 36),
                      [&w, window, field] { SendReportClicked(w, window, field->toPlainText()); });
    window->AddCloseButton(kReportClose, QRect(184, 568, 110, 36));
    w.PositionBeside(window);
    return window;
}

}  // namespace app
