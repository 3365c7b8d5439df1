#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QPointF>
#include <QTimer>

#include <functional>

class QWidget;

namespace nimbra::bench {

// What every in-process benchmark starts with: the offscreen platform unless one is named,
// message boxes answered at once without showing, and the number of runs from the first
// argument (31 by default, 3 at the least).
class BenchApp {
public:
    BenchApp(int& argc, char** argv);
    int runs() const { return m_runs; }

private:
    [[maybe_unused]] bool m_platform;  // set before the application object reads it
    QApplication m_app;
    int m_runs;
};

// The window thread's gaps: a 10 ms timer, the longest gap between two of its ticks, and the
// thread's own processor time over that gap (a gap it spent working is its own; one it spent
// ready but unscheduled is the machine's).
class GuiGapMeter {
public:
    GuiGapMeter();
    // Forgets the gaps so far; the next tick starts anew.
    void reset();
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestCpuMs() const { return double(m_longestCpu) / 1e6; }
    // Nanoseconds on the meter's clock, for timestamps to compare with its gaps.
    qint64 now() const { return m_clock.nsecsElapsed(); }

private:
    void tick();
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = -1, m_longest = 0;
    qint64 m_lastCpu = 0, m_longestCpu = 0;
};

// Waits, with the event loop running, until `done` holds or the time is up.
bool waitFor(const std::function<bool()>& done, int ms);

// A left click at `at` (the widget's pixels), sent straight to the widget.
void click(QWidget* w, QPointF at);

} // namespace nimbra::bench
