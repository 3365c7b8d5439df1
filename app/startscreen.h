#pragma once
#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

namespace nimbra::app {

// The screen the program is about to open its windows on, as the window system tells it
// before Qt starts. All sizes are in the window system's own pixels, the ones Qt's scale
// factor multiplies.
struct StartScreen {
    QRect workArea;            // the screen without taskbars, docks and panels
    QMargins frame;            // the frame and title bar the window system adds to a window
    double platformScale = 1;  // what Qt enlarges by itself on this screen (HiDPI), before --scala
};

// The largest client area of the program's windows, in Qt's unscaled pixels: the menu and
// "In viaggio" (715 x 498); the other two windows are a pixel or a few narrower or lower.
inline constexpr QSize kLargestWindow{715, 498};

// The largest factor, in hundredths and from 1 to 4, by which a window of the given client
// size, with its frame, lies wholly inside the work area, with a little to spare for Qt's
// rounding of scaled sizes and positions.
double fittingScale(const StartScreen& screen, QSize window = kLargestWindow);

// Asks the window system about the screen the first window will open on: on X11 the monitor
// at the desktop's origin (else the primary one) with the window manager's work area and
// frame size; on Windows the monitor at the origin, its work area and the frame of a fixed
// window with a title bar. Nothing where it cannot be known before Qt starts (another Qt
// platform, no display).
std::optional<StartScreen> measureStartScreen();

} // namespace nimbra::app
