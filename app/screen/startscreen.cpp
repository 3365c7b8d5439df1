#include "app/screen/startscreen.h"

#include "ui/form.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace nimbra::app {

double fitFactor(QSizeF room, QSizeF content, FitBounds bounds)
{
    if (content.isEmpty() || room.isEmpty())
        return bounds.lowest;
    double factor = std::min(room.width() / content.width(), room.height() / content.height());
    // Rounded down, so the factor printed is the factor used and still fits; the tolerance
    // keeps an exact fit from losing a step to the division's last bit.
    if (bounds.step > 0)
        factor = std::floor(factor / bounds.step + 1e-9) * bounds.step;
    return std::clamp(factor, bounds.lowest, bounds.highest);
}

double fittingScale(const StartScreen& screen, QSize window)
{
    if (window.isEmpty() || screen.platformScale <= 0)
        return 1;
    // One spare pixel of the screen for Qt's rounding of the scaled size, and a few of the
    // window's own: Qt places windows in whole unscaled pixels, on a work area whose unscaled
    // edges it rounds, and the frame is rounded up to whole unscaled pixels too; a window that
    // filled the work area exactly could end a pixel or two off it.
    constexpr int kSpare = 5;
    const QMargins& f = screen.frame;
    const QSizeF room(screen.workArea.width() - f.left() - f.right() - 1,
                      screen.workArea.height() - f.top() - f.bottom() - 1);
    const QSizeF content = QSizeF(window.width() + kSpare, window.height() + kSpare) * screen.platformScale;
    // Where Qt already enlarges, a window too large even for that may come down to one of
    // Qt's pixels on one of the screen's, the size at which it fits wherever it can fit;
    // rounded down, so that it lies within that size.
    const double lowest = screen.platformScale > 1 ? std::floor(100 / screen.platformScale) / 100 : 1.0;
    return fitFactor(room, content, FitBounds{lowest, 4, 0.01});
}

StartScreen startScreenOf(const QScreen* screen, QMargins frame)
{
    // Qt's logical rectangles start where the screen starts and are its pixels divided by the
    // ratio; a rectangle is turned back around that origin.
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const auto native = [&](QRect r) {
        const QPoint from = origin + (r.topLeft() - origin) * ratio;
        return QRect(from, QSize(int(std::floor(r.width() * ratio + 1e-6)), int(std::floor(r.height() * ratio + 1e-6))));
    };
    StartScreen result;
    result.workArea = native(ui::Form::workArea(screen));
    result.frame = frame;
    result.platformScale = ratio;
    return result;
}

} // namespace nimbra::app
