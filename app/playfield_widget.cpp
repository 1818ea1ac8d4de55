/*
 * Wraps a paint callback in a widget that composes each frame into a cached off-screen image,
 * filled with the background first, and copies that image to the screen in one draw.
 */
#include "playfield_widget.h"

#include <QPainter>

namespace app {

PlayfieldWidget::PlayfieldWidget(QWidget* parent, std::function<void(QPainter&)> paint)
    : QWidget(parent), paint_(std::move(paint)) {
    setObjectName("playfield");
    setFocusPolicy(Qt::NoFocus);
    // Every pixel is painted each frame: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PlayfieldWidget::compose() {
    // The image is reallocated only when the widget's size changes.
    if (frame_.size() != size()) frame_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    frame_.fill(QColor(4, 10, 22));
    QPainter p(&frame_);
    paint_(p);
}

void PlayfieldWidget::paintEvent(QPaintEvent*) {
    compose();
    QPainter(this).drawImage(0, 0, frame_);
}

}  // namespace app
