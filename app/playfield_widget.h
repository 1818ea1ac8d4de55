// The playfield window: each frame is composed in one off-screen image of
// the window's size, reused from frame to frame, and copied to the screen in
// one piece, so the picture never flickers.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace app {

class PlayfieldWidget : public QWidget {
public:
    // `paint` draws a frame onto an image already filled with the background.
    PlayfieldWidget(QWidget* parent, std::function<void(QPainter&)> paint);

    // The last frame composed (for tests).
    const QImage& lastFrame() const { return frame_; }
    // Composes a frame without showing it.
    void compose();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(QPainter&)> paint_;
    QImage frame_;
};

}  // namespace app
