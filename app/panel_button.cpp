/*
 * Draws and drives the custom buttons of the game's windows. At each paint a PanelButton gathers
 * its state into a PanelButtonLook and hands it to DrawPanelButton. That function fills the
 * background, paints a clipped row-by-row gradient, adds a rounded border and then draws the text
 * or a gear. Hover is held in a dynamic property, set by the button's own mouse events and by one
 * application-wide PointerWatch that re-checks the widget under the cursor. A click fires on a
 * release inside the button and is queued, so its handler runs after the mouse event ends.
 */
#include "panel_button.h"

#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPointer>
#include <QtMath>
#include <algorithm>

#include "app/layout.h"
#include "app/panel_text.h"
#include "game/renderer.h"

namespace app {
namespace {

constexpr game::Rgb kHeaderBack{6, 14, 28};
constexpr game::Rgb kWindowBack{4, 10, 22};
constexpr game::Rgb kTop{20, 100, 140};
constexpr game::Rgb kBottom{2, 8, 16};
constexpr game::Rgb kOrange{255, 120, 40};
constexpr game::Rgb kCream{255, 244, 200};
constexpr QColor kBorder{32, 168, 196};
constexpr QColor kHotBorder{255, 120, 40};
constexpr QColor kText{230, 244, 255};
constexpr QColor kDisabledText{88, 128, 168};
constexpr int kCorner = 7;  // 14 x 14 corners

// Eight spokes at 45-degree steps run from radius 8 to 13 around the centre, then a ring of
// diameter 19 and a filled hub of diameter 9. Antialiasing is on only for the gear and is turned
// off again afterwards.
void DrawGear(QPainter& p, const QRect& r, const QColor& colour) {
    const int cx = r.left() + r.width() / 2, cy = r.top() + r.height() / 2;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour, 2));
    for (int k = 0; k < 8; ++k) {
        const double a = qDegreesToRadians(45.0 * k);
        p.drawLine(QPointF(cx + 8 * std::cos(a), cy + 8 * std::sin(a)),
                   QPointF(cx + 13 * std::cos(a), cy + 13 * std::sin(a)));
    }
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(cx - 9, cy - 9, 19, 19));
    p.setBrush(colour);
    p.drawEllipse(QRectF(cx - 4, cy - 4, 9, 9));
    p.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace

// Qt tells a widget the pointer is over it only as the pointer moves: when a
// window of the game closes over a resting pointer (a message box, Help,
// Settings), the button beneath hears nothing and stays cold until the
// mouse moves. This watch, one for the whole program, asks where the pointer
// is after a window hides and whenever the pointer enters or leaves a widget.
class PointerWatch : public QObject {
public:
    static void Install() {
        // Installed once. Later calls, and calls made before the application object exists, do
        // nothing. The watch is parented to the application, which deletes it.
        static PointerWatch* watch = nullptr;
        if (watch || !qApp) return;
        watch = new PointerWatch;
        watch->setParent(qApp);
        qApp->installEventFilter(watch);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        const bool windowGone =
            type == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
        // pending_ folds a burst of events into a single check. The filter returns false, so every
        // event still reaches its target.
        if ((windowGone || type == QEvent::Enter || type == QEvent::Leave) && !pending_) {
            // After the event: the window is gone from the screen by then.
            pending_ = true;
            QMetaObject::invokeMethod(
                this, [this] { Check(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Check() {
        pending_ = false;
        auto* under = dynamic_cast<PanelButton*>(QApplication::widgetAt(QCursor::pos()));
        // A disabled button never turns hot.
        if (under && !under->isEnabled()) under = nullptr;
        // The previous hot button cools before the new one warms. hot_ is a QPointer, so a button
        // destroyed since the last check reads as null and is skipped.
        if (hot_ && hot_ != under) hot_->SetHover(false);
        hot_ = under;
        if (under) under->SetHover(true);
    }

    bool pending_ = false;
    QPointer<PanelButton> hot_;
};

void DrawPanelButton(QPainter& p, const PanelButtonLook& look) {
    const QRect& r = look.rect;
    // The corners outside the rounded shape show this back colour, which matches the band the
    // button sits on.
    const game::Rgb back = look.headerBand ? kHeaderBack : kWindowBack;
    p.save();
    p.fillRect(r, game::ToColour(back));

    // The steps apply in order. Hover warms the gradient toward orange, disabled then fades the
    // result toward the back colour by 120/255, flashing replaces both, and a press turns the
    // gradient upside down.
    game::Rgb start = look.hot ? BlendColour(kTop, kOrange, 90) : kTop;
    game::Rgb end = look.hot ? BlendColour(kBottom, kOrange, 70) : kBottom;
    if (look.disabled) {
        start = BlendColour(start, back, 120);
        end = BlendColour(end, back, 120);
    }
    if (look.flashing) {
        start = BlendColour(kOrange, kCream, 80);
        end = BlendColour(kBottom, kOrange, 80);
    }
    if (look.pressed) std::swap(start, end);

    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(r), kCorner, kCorner);
    p.setClipPath(rounded);
    const int rows = r.height();
    for (int i = 0; i < rows; ++i) {
        // t runs from 0 on the top row to 255 on the bottom row. For 36 rows, row 18 gets
        // 255*18/35 = 131. A one-row button gets only the start colour.
        const int t = rows > 1 ? 255 * i / (rows - 1) : 0;
        p.fillRect(r.left(), r.top() + i, r.width(), 1, game::ToColour(BlendColour(start, end, t)));
    }
    p.setClipping(false);

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look.hot || look.pressed ? kHotBorder : kBorder, 1));
    // The rect is shrunk by a pixel and moved half a pixel, so the 1-pixel pen lands on whole
    // pixels inside the button.
    p.drawRoundedRect(QRectF(r.adjusted(0, 0, -1, -1)).translated(0.5, 0.5), kCorner, kCorner);
    p.setRenderHint(QPainter::Antialiasing, false);

    const QColor colour = look.disabled ? kDisabledText : kText;
    // Pressed content shifts one pixel down and right, as if pushed in.
    const QRect content = look.pressed ? r.translated(1, 1) : r;
    if (look.gear) {
        DrawGear(p, content, colour);
    } else {
        p.setFont(look.font);
        p.setPen(colour);
        // Only the first 127 characters are drawn.
        p.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, look.text.left(127));
    }
    p.restore();
}

PanelButton::PanelButton(int id, const QString& text, const QFont& font, QWidget* parent, bool inMainWindow)
    : QWidget(parent), id_(id), text_(text), font_(font), inMainWindow_(inMainWindow) {
    setObjectName(QString::number(id));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // paintEvent fills the whole rect, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setProperty(kHoverProperty, false);
    // Every button asks for the watch, but only the first construction installs it.
    PointerWatch::Install();
}

void PanelButton::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void PanelButton::SetHover(bool hover) {
    if (property(kHoverProperty).toBool() == hover) return;
    setProperty(kHoverProperty, hover);
    update();
}

void PanelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PanelButtonLook look;
    look.rect = rect();
    look.text = text_;
    look.font = font_;
    look.hot = property(kHoverProperty).toBool();
    look.pressed = pressed_;
    look.disabled = !isEnabled();
    look.gear = gear_;
    // flashing_ is optional. Without it the button never flashes.
    look.flashing = flashing_ && flashing_();
    // Only buttons of the main window that sit above kHeaderBandHeight take the header back
    // colour.
    look.headerBand = inMainWindow_ && y() < kHeaderBandHeight;
    DrawPanelButton(p, look);
}

void PanelButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = true;
    // A press also marks the button hot, in case no move event arrived before it.
    SetHover(true);
    update();
}

void PanelButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    update();
    // pressed_ is already cleared, so a release elsewhere only cancels the press.
    if (!rect().contains(e->position().toPoint())) return;  // let go elsewhere: no click
    // Run the command after this event, as a posted message would: the
    // command may close the window that holds this button.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Enabled is checked again when the call runs, because the button may have been
            // disabled in between. The call is queued on this button, so Qt drops it if the button
            // is deleted first.
            if (onClick_ && isEnabled()) onClick_(id_);
        },
        Qt::QueuedConnection);
}

void PanelButton::mouseMoveEvent(QMouseEvent*) { SetHover(true); }

void PanelButton::leaveEvent(QEvent*) { SetHover(false); }

}  // namespace app
