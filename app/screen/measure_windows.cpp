// The start screen on Windows, from Win32 before Qt makes the process DPI-aware.
#include "app/screen/startscreen.h"

#include <windows.h>

namespace nimbra::app {

std::optional<StartScreen> measureStartScreen()
{
    // Before Qt starts the process is not yet DPI-aware, so Windows answers in the 96-dpi
    // pixels that are Qt's own: Qt's scaling for the screen's DPI needs no correction here.
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT work{};
    if (monitor && GetMonitorInfoW(monitor, &info))
        work = info.rcWork;
    else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return std::nullopt;
    StartScreen result;
    result.workArea = QRect(work.left, work.top, work.right - work.left, work.bottom - work.top);
    // The frame of a fixed-size window with a title bar and a close box, as Qt makes ours.
    RECT outer{0, 0, 100, 100};
    if (AdjustWindowRectEx(&outer, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE, 0))
        result.frame = QMargins(-outer.left, -outer.top, outer.right - 100, outer.bottom - 100);
    else
        result.frame = QMargins(8, 32, 8, 8);
    return result;
}

} // namespace nimbra::app
