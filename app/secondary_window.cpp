/*
 * Builds the frame shared by the game's smaller windows. The window is a fixed-size top-level
 * child of the main window, sized in the constructor to fit the main window's screen, with a
 * scroll area holding a drawn content widget and a footer band below it. AddButton and
 * AddCloseButton then place drawn buttons on the content or the footer. Escape and Close both end
 * in close(), and with WA_DeleteOnClose that destroys the window.
 */
#include "app/secondary_window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "app/main_window.h"
#include "app/texts.h"
#include "app/window_art.h"

namespace app {
namespace {

// The drawn part of a smaller window.
class Drawn : public QWidget {
public:
    // The widget is made without a parent; setWidget at the end of the constructor hands it to the
    // scroll area, which then owns it.
    Drawn(QWidget* parent, std::function<void(QPainter&)> paint) : QWidget(parent), paint_(std::move(paint)) {
        setAttribute(Qt::WA_OpaquePaintEvent);  // the paint function covers every pixel
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p);
    }

private:
    std::function<void(QPainter&)> paint_;
};

// With autoFillBackground on, Qt fills the widget with the palette's Window colour before
// painting, so any area no control covers shows the window's back colour.
void PaintBackground(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, art::kWindowBack);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

// Removes the main window's frame margins from the given size. For example, 540x320 with margins
// of 8, 31, 8 and 8 (left, top, right, bottom) gives a client of 524x281.
QSize SecondaryWindow::ClientFor(const MainWindow& owner, QSize withFrame) {
    const QMargins m = owner.FrameMargins();
    return {withFrame.width() - m.left() - m.right(), withFrame.height() - m.top() - m.bottom()};
}

SecondaryWindow::SecondaryWindow(MainWindow& owner, const char* className, const char* title, Shape shape,
                                 std::function<void(QPainter&)> paint)
    : QWidget(&owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      owner_(owner) {
    setObjectName(className);
    setWindowTitle(QString::fromUtf8(title));
    setWindowIcon(owner.windowIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    PaintBackground(this);

    // As large as asked, but no larger than the work area of the main
    // window's screen, frame included.
    const QRect work = owner.WorkArea();
    const QMargins m = owner.FrameMargins();
    const int mostWidth = work.width() - m.left() - m.right();
    const int mostHeight = work.height() - m.top() - m.bottom();
    // For example, a work area 1000 tall with top and bottom margins of 30 and 8 gives mostHeight
    // 962. A client 1200 tall with a footer of 60 then gets height 962 and viewHeight 902, and its
    // content of 1140 adds a scroll bar's width.
    const int height = std::min(shape.client.height(), mostHeight);
    const int viewHeight = height - shape.footerHeight;
    const int contentHeight =
        shape.contentHeight > 0 ? shape.contentHeight : shape.client.height() - shape.footerHeight;
    // A scroll bar, when needed, comes beside the content rather than over it.
    const int bar = contentHeight > viewHeight ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    // The scroll bar's width is added before the cap, so a window that has to scroll may also be
    // clipped in width on a narrow screen.
    const int width = std::min(shape.client.width() + bar, mostWidth);
    setFixedSize(width, height);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setGeometry(0, 0, width, viewHeight);
    PaintBackground(scroll_->viewport());
    content_ = new Drawn(nullptr, std::move(paint));
    // The content is at least as tall as the view, so a short drawing still covers the whole
    // viewport.
    content_->resize(shape.client.width(), std::max(contentHeight, viewHeight));
    scroll_->setWidget(content_);

    footer_ = new QWidget(this);
    footer_->setGeometry(0, viewHeight, width, shape.footerHeight);
    PaintBackground(footer_);
    // A zero footerHeight gives a footer of zero height that is also hidden, and the view then
    // reaches the bottom of the window.
    footer_->setVisible(shape.footerHeight > 0);
}

PanelButton* SecondaryWindow::AddButton(int id, const QString& text, const QRect& place, std::function<void()> onClick,
                                        QWidget* parent) {
    auto* button = new PanelButton(id, text, owner_.Context().fonts->buttons, parent ? parent : content_, false);
    button->setGeometry(place);
    // The button's id that PanelButton passes to the handler is dropped; an empty onClick leaves
    // the button without a handler.
    if (onClick) button->setOnClick([onClick = std::move(onClick)](int) { onClick(); });
    return button;
}

PanelButton* SecondaryWindow::AddCloseButton(int id, const QRect& place, QWidget* parent) {
    return AddButton(
        id, QString::fromUtf8(text::kClose), place, [this] { close(); }, parent);
}

// Keys other than Escape go on to QWidget, so they reach the usual handling.
void SecondaryWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace app
