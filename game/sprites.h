// The pixel-art images, decoded once at start-up from the program's resources
// (:/img/<id>.png). A missing image is a null QImage; the drawing code then
// falls back to plain shapes.
#pragma once

#include <QImage>
#include <array>

#include "game/tables.h"

namespace game {

inline constexpr int kEmblemImageId = 102;
inline constexpr int kDragonImageId = 103;
inline constexpr int kFirstStationImageId = 123;  // kinds 1..3: 123..125

struct Sprites {
    QImage emblem;
    QImage dragon;
    std::array<QImage, kCoinCount> raiders;  // by coin index
    std::array<QImage, 3> stations;          // by station kind - 1
};

// Loads every image; each larger than its limit is scaled down to a square of
// that size. Needs a running QGuiApplication.
Sprites LoadSprites();

}  // namespace game
