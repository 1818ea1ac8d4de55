/*
 * Lays a transparent clickable widget over each row that BoardRowPlaces reports, best ever
 * included. Each widget paints only a small triangle at its right end, turns it orange while
 * hovered, and on a completed left click hands a copy of its row to WatchBoardRow.
 */
#include "app/board_watch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <functional>

#include "app/board_drawing.h"
#include "app/main_window.h"
#include "app/secondary_window.h"
#include "app/texts.h"
#include "app/watching.h"
#include "app/window_art.h"

namespace app {
namespace {

// Over a drawn row: it draws only its play mark, so the row shows through.
class WatchControl : public QWidget {
public:
    // WA_Hover makes hover enter and leave events arrive, which event() turns into repaints;
    // NoFocus keeps the controls out of keyboard focus.
    WatchControl(QWidget* parent, std::function<void()> onClick) : QWidget(parent), onClick_(std::move(onClick)) {
        setObjectName("watch");
        setCursor(Qt::PointingHandCursor);
        setToolTip(QString::fromUtf8(text::kWatchThisRun));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? art::kOrange : art::kMuted);
        // A triangle 8 wide and 12 high with its tip 5 pixels from the right edge. In a 50-high
        // row its points are (W-13, 19), (W-5, 25) and (W-13, 31).
        const double right = width() - 5, middle = height() / 2.0;
        p.drawPolygon(
            QPolygonF({QPointF(right - 8, middle - 6), QPointF(right, middle), QPointF(right - 8, middle + 6)}));
    }
    // Only a left press arms the click. Any other press disarms it, so a later left release alone
    // does nothing.
    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A click needs a left press and a left release inside the widget, so dragging off the row
        // before releasing cancels it.
        const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        pressed_ = false;
        // From the event loop: the watch may replace the board window.
        if (click) QMetaObject::invokeMethod(this, onClick_, Qt::QueuedConnection);
    }
    bool event(QEvent* e) override {
        // Repaints on hover changes so the triangle's colour follows underMouse().
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }

private:
    std::function<void()> onClick_;
    bool pressed_ = false;
};

}  // namespace

void AddWatchControls(SecondaryWindow& window, MainWindow& w, const BoardPicture& picture) {
    QWidget* content = window.Content();
    for (const BoardRowPlace& place : BoardRowPlaces(picture)) {
        // The init capture copies the row, so the click does not depend on the board's storage
        // later; the main window is captured by reference. The new control is a child of the
        // window's content.
        auto* control = new WatchControl(content, [&w, row = *place.row] { WatchBoardRow(w, row); });
        control->setGeometry(place.box);
    }
}

}  // namespace app
