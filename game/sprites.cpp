/*
 * Decodes each game image from the resource path built from its numeric id, shrinks any image over
 * the given square limit, and converts it to premultiplied ARGB. LoadSprites fills the Sprites
 * slots from the fixed ids, the coin table and the three station kinds.
 */
#include "sprites.h"

namespace game {
namespace {

QImage LoadImage(int id, int maxSize) {
    QImage image(QStringLiteral(":/img/%1.png").arg(id));
    if (image.isNull()) return {};
    // Aspect ratio is ignored, so a 200x100 image with limit 128 becomes 128x128.
    if (image.width() > maxSize || image.height() > maxSize)
        image = image.scaled(maxSize, maxSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The painter's fastest source format; converted once here, not per frame.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

Sprites LoadSprites() {
    Sprites s;
    s.emblem = LoadImage(kEmblemImageId, 128);
    s.dragon = LoadImage(kDragonImageId, 128);
    for (int coin = 0; coin < kCoinCount; ++coin) s.raiders[coin] = LoadImage(kCoinTable[coin].imageId, 64);
    for (int kind = 1; kind <= 3; ++kind) s.stations[kind - 1] = LoadImage(kFirstStationImageId + kind - 1, 160);
    return s;
}

}  // namespace game
