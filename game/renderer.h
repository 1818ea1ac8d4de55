// Draws one frame of the playfield: the framed starfield, raiders or the
// station, the dragon, the bases, shots, laser, capsule and the dying
// explosion, the heads-up display beside the field and the overlays of the
// attract screen, pause, game over and a recorded score. Reads the run and
// changes nothing.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "game/run_driver.h"
#include "game/sprites.h"
#include "game/ui_fonts.h"

namespace game {

// A table colour as Qt draws it.
inline QColor ToColour(Rgb c) { return QColor(c.r, c.g, c.b); }

// The outlined lines of the game-over panel, drawn once per text, colour and
// size: an outline takes 24 extra drawings of a large text, which would cost
// most of a frame if repeated every 16 ms.
struct OverlayCache {
    struct Line {
        QString text;
        QRgb colour = 0;
        int pixelSize = 0;
        QSize size;
        QImage image;
    };
    std::vector<Line> lines;
};

// What marks the frame of a run being watched rather than played: the HUD
// says it is a replay, whose run it is and the score its record claims, and
// once the replay has ended the replayed score stands beside that one.
struct ReplayMarks {
    QString name;
    int64_t recorded = 0;
    int speed = 1;
    bool paused = false;
    bool ended = false;
};

// Where the field lies in the playfield window: the run's own size once a
// run has started, else the shell's current field unit.
QRect PlayfieldFieldRect(const RunDriver& d, int32_t fieldUnit);

// The heads-up display's lines under the wave's emblem: score, wave, kills,
// lives and laser, and the station's hull while one is being fought.
QStringList HudLines(const RunDriver& d);

// Paints a complete frame. The caller has filled the target with the window
// background and copies it to the screen in one piece afterwards. tickMs is
// any monotonic millisecond clock; it makes the game-over texts flash.
// `replay` marks a watched run.
void PaintPlayfield(QPainter& p, const RunDriver& d, int32_t fieldUnit, uint64_t tickMs, const Sprites& sprites,
                    const UiFonts& fonts, OverlayCache& cache, const ReplayMarks* replay = nullptr);

}  // namespace game
