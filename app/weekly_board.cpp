#include "app/weekly_board.h"

#include <QLabel>
#include <QPainter>
#include <thread>

#include "app/board_drawing.h"
#include "app/board_watch.h"
#include "app/main_window.h"
#include "app/panel_text.h"
#include "app/secondary_window.h"
#include "app/texts.h"
#include "app/window_art.h"

namespace app {
namespace {

constexpr QSize kWeeklySize{540, 878};  // with the frame
constexpr int kWeeklyClose = 1102;
constexpr int kRecordedLine = 1103;
// The band under the rows that holds Close, and the line of a recorded
// score above it: the rows scroll, the band stays.
constexpr int kFooter = 66;
constexpr int kFooterWithRecord = 98;
// Shorter bodies are no picture.
constexpr size_t kMinImageBytes = 12;

// The board worker's copy of the run and of the local scores, taken on the
// UI thread so the worker never reads the live state.
arcade::BoardRunState RunStateForBoard(MainWindow& w) {
    const game::RunDriver& d = w.Driver();
    arcade::BoardRunState run;
    run.pendingScore = d.pendingScore;
    run.phase = d.phase;
    run.currentScore = d.state.score;
    run.recordTxid = d.recordTxid;
    const nlohmann::json& doc = w.Context().ui->doc;
    if (doc.is_object()) {
        if (const auto it = doc.find("week_scores"); it != doc.end()) run.weekScores = *it;
        if (const auto it = doc.find("best_ever"); it != doc.end()) run.bestEver = *it;
    }
    return run;
}

std::string OwnAlias(MainWindow& w) {
    const std::string& paymail = w.Wallet().paymail;
    return paymail.substr(0, paymail.find('@'));
}

// "Score recorded. TXID" where the player can still read and copy it once
// the board has taken the status line.
void AddRecordedLine(QWidget* footer, const std::string& txid, const game::UiFonts& fonts) {
    auto* line = new QLabel(footer);
    line->setObjectName(QString::number(kRecordedLine));
    line->setTextFormat(Qt::PlainText);
    line->setText(QString::fromStdString(text::kStatusScoreRecorded + txid));
    // The id on a line of its own, in the labels' face, smaller where the
    // window is too narrow for it.
    QFont font = fonts.labels;
    const int width = footer->width() - 32;
    while (font.pixelSize() > 9 && QFontMetrics(font).horizontalAdvance(QString::fromStdString(txid)) > width)
        font.setPixelSize(font.pixelSize() - 1);
    line->setFont(font);
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->setGeometry(16, 6, width, 40);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, art::kMuted);
    line->setPalette(palette);
}

}  // namespace

std::map<std::string, QImage> DecodeAvatars(const std::map<std::string, std::string>& bytes) {
    std::map<std::string, QImage> images;
    for (const auto& [name, body] : bytes) {
        if (body.size() < kMinImageBytes) continue;
        QImage image;
        if (image.loadFromData(reinterpret_cast<const uchar*>(body.data()), static_cast<int>(body.size())))
            images[name] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return images;
}

void LoadWeeklyBoard(MainWindow& w) {
    BoardView& view = w.Board();
    if (view.loading) {
        view.loadAgain = true;
        return;
    }
    view.loading = true;
    w.Button(kWeeklyButton)->setEnabled(false);
    w.SetStatus(text::kStatusLoadingBoard);
    std::thread([serial = w.Serial(), load = w.Context().services.loadBoard, run = RunStateForBoard(w)] {
        PostBoardDone(serial, load(run));
    }).detach();
}

void OnBoardDone(MainWindow& w, BoardLoad load) {
    BoardView& view = w.Board();
    view.loading = false;
    w.Button(kWeeklyButton)->setEnabled(true);
    view.board = std::move(load.board);
    if (!view.board.entries.empty()) view.board.message.clear();
    view.avatars = DecodeAvatars(load.avatars);
    view.lastWeek = std::move(load.lastWeek);
    ShowWeeklyBoard(w);
    w.SetStatus(view.board.message.empty() ? text::kStatusBoardLoaded : view.board.message);
    if (view.loadAgain) {
        view.loadAgain = false;
        LoadWeeklyBoard(w);
    }
}

void ShowWeeklyBoard(MainWindow& w) {
    QPointer<QWidget>& slot = w.weeklyWindow();
    if (slot) delete slot.data();
    const ShellContext& ctx = w.Context();
    const game::RunDriver& run = w.Driver();
    const bool recorded = run.phase == game::RunPhase::Recorded && !run.recordTxid.empty();
    SecondaryWindow::Shape shape;
    shape.client = SecondaryWindow::ClientFor(w, kWeeklySize);
    const std::string lastWeek = LastWeekText(w.Board().lastWeek);
    shape.contentHeight = WeeklyBoardHeight(w.Board().board, !lastWeek.empty());
    shape.footerHeight = recorded ? kFooterWithRecord : kFooter;
    BoardPicture picture;
    picture.board = &w.Board().board;
    picture.avatars = &w.Board().avatars;
    picture.ownName = OwnAlias(w);
    picture.lastWeek = lastWeek;
    picture.fonts = ctx.fonts;
    picture.width = shape.client.width();
    auto* window = new SecondaryWindow(w, "OrbweaveWyrmstrikeWeek", "Weekly top scores", shape,
                                       [picture](QPainter& p) { PaintWeeklyBoard(p, picture); });
    AddWatchControls(*window, w, picture);
    QWidget* footer = window->Footer();
    if (recorded) AddRecordedLine(footer, run.recordTxid, *ctx.fonts);
    window->AddCloseButton(kWeeklyClose, QRect(footer->width() - 140, footer->height() - 50, 110, 34), footer);
    w.PositionBeside(window);
    slot = window;
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace app
