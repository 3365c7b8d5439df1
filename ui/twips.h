#pragma once
#include <QRect>

namespace nimbra::ui {

// Layouts are given in twips; 15 twips make one logical pixel. Qt's device-pixel-ratio
// scaling turns logical pixels into physical ones on HiDPI screens and boards.
constexpr int kTwipsPerPixel = 15;

constexpr int px(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr int twips(int pixels) { return pixels * kTwipsPerPixel; }

inline QRect rectFromTwips(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Font sizes are given in points; we use pixel sizes (points at 96 dpi) so the layout
// never depends on the system's DPI setting.
constexpr int pixelsForPoints(double points) { return int(points * 96.0 / 72.0 + 0.5); }

} // namespace nimbra::ui
