#pragma once
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <optional>

class QScreen;

namespace nimbra::app {

// The screen the program is about to open its windows on, as Qt will draw on it. All sizes
// are in the window system's own pixels, the ones Qt's scale factor multiplies.
struct StartScreen {
    QRect workArea;            // the part every monitor showing the window displays, without taskbars, docks and panels
    QMargins frame;            // the frame and title bar the window system adds to a window
    double platformScale = 1;  // what Qt enlarges by itself on this screen (HiDPI), before --scala
};

// The largest client area of the program's windows, in Qt's unscaled pixels: the menu and
// "In viaggio" (715 x 498); the other two windows are a pixel or a few narrower or lower.
inline constexpr QSize kLargestWindow{715, 498};

// The limits of a fit: the factor stays within [lowest, highest], rounded down to a multiple
// of step (none when step is 0).
struct FitBounds {
    double lowest = 1;
    double highest = 4;
    double step = 0;
};

// The one fit rule, for a window on a board and for the program in a browser page: the
// largest factor by which content fits in room, within the bounds; the lowest bound when
// nothing fits or either size is empty.
double fitFactor(QSizeF room, QSizeF content, FitBounds bounds);

// The largest factor, in hundredths and up to 4, by which a window of the given client size,
// with its frame, lies wholly inside the work area, with a little to spare for Qt's rounding
// of scaled sizes and positions. Not below 1, except where Qt enlarges by itself and even
// that is too large: then down to what draws one of Qt's pixels on one of the screen's.
double fittingScale(const StartScreen& screen, QSize window = kLargestWindow);

// The start screen of a Qt screen, as the running application sees it: its shown area (see
// ui::Form::shownArea) and work area turned back into the window system's pixels, with Qt's
// own factor beside them and the frame given.
StartScreen startScreenOf(const QScreen* screen, QMargins frame);

// Asks Qt about the screen the first window will open on, before the program's application
// object exists: on X11 (and wherever Qt draws, but on Windows) a short-lived QGuiApplication
// reads the screen Qt will really use and the scale it will really apply, and the window
// manager is asked for its frame; on Windows the monitor at the origin, its work area and the
// frame of a fixed window with a title bar. Nothing where it cannot be known (an application
// object already exists, Qt has no screen).
std::optional<StartScreen> measureStartScreen();

} // namespace nimbra::app
