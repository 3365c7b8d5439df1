/*
 * Harness for in-process benchmarks. BenchApp chooses the offscreen platform only when none is
 * named, before its application object exists, and silences message boxes. GuiGapMeter ticks every
 * 10 ms and keeps the longest wall-clock gap between ticks, along with the thread CPU time spent
 * inside that gap. waitFor pumps events until a condition holds, and click sends a press and a
 * release synchronously.
 */
#include "bench/benchkit.h"

#include "ui/messages.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace nimbra::bench {

namespace {

class SilentMessages : public ui::MessageService {
public:
    ui::MsgAnswer show(QWidget*, const ui::Message&) override { return ui::MsgAnswer::Ok; }
};

bool offscreenUnlessNamed()
{
    // A non-empty value, such as one the user set, is left as it is.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

// m_platform is declared before m_app, so its initializer sets the variable before the application
// reads it; a first argument that is not a number reads as 0 and becomes 3.
BenchApp::BenchApp(int& argc, char** argv)
    : m_platform(offscreenUnlessNamed()), m_app(argc, argv), m_runs(argc > 1 ? std::max(3, atoi(argv[1])) : 31)
{
    ui::setMessageService(std::make_unique<SilentMessages>());
}

GuiGapMeter::GuiGapMeter()
{
    m_clock.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_timer.start();
}

void GuiGapMeter::reset()
{
    m_longest = 0;
    m_last = -1;
}

void GuiGapMeter::tick()
{
    const qint64 now = m_clock.nsecsElapsed(), cpu = threadCpuNs();
    // The first tick after construction or reset only records its time, because m_last is -1.
    if (m_last >= 0 && now - m_last > m_longest) {
        m_longest = now - m_last;
        m_longestCpu = cpu - m_lastCpu;
    }
    m_last = now;
    m_lastCpu = cpu;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void click(QWidget* w, QPointF at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

} // namespace nimbra::bench
