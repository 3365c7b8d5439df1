// Reading aloud with the platform's real speech service: the time from a click on "Controlla"
// to its verdict reaching the service, and the longest the window's thread is kept from its
// 10 ms timer meanwhile, the first connection (which may start the daemon) included.
#include "activities/fattori/frmdue.h"
#include "app/activitywindows.h"
#include "app/speech/speech.h"
#include "ui/messages.h"
#include "ui/reader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QMutex>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace nimbra;

namespace {

class SilentMessages : public ui::MessageService {
public:
    ui::MsgAnswer show(QWidget*, const ui::Message&) override { return ui::MsgAnswer::Ok; }
};

// Waits, with the event loop running, until `done` holds or the time is up.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::setMessageService(std::make_unique<SilentMessages>());
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 31;

    // The window's thread: a 10 ms timer, and the longest gap between two of its ticks.
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1, longest = 0;
    // The window thread's own processor time over that longest gap: a gap it spent working
    // is its own; one it spent ready but unscheduled is the machine's.
    qint64 lastCpu = 0, longestCpu = 0;
    const auto threadCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed(), cpu = threadCpu();
        if (last >= 0 && now - last > longest) {
            longest = now - last;
            longestCpu = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    });
    tick.start();

    ui::Reader& reader = ui::reader();
    reader.setVoice(app::createPlatformVoice());
    // Stamped where the service took the text, whichever thread that is.
    std::vector<qint64> delivered;
    QMutex lock;
    QObject::connect(
        &reader.voice(), &ui::Voice::delivered, &reader.voice(),
        [&] {
            QMutexLocker hold(&lock);
            delivered.push_back(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    const auto anyDelivered = [&] {
        QMutexLocker hold(&lock);
        return !delivered.empty();
    };

    // The window is open before the switch: building and painting it is not the voice's work.
    app::ActivityWindows activities(app::programActivities());
    auto* due = static_cast<fattori::FrmDue*>(activities.open(1));
    ui::AniButton* controlla = due->button("AniPushButton1");
    const QPointF at = controlla->rect().center();
    const auto clickControlla = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, at, controlla->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, controlla->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(controlla, &press);
        QApplication::sendEvent(controlla, &release);
    };
    // The same clicks with the switch off: what the window's own work costs (the faces are
    // drawn the first time here), for comparison.
    waitFor([] { return false; }, 300);
    longest = 0;
    last = -1;
    for (int i = 0; i < 14; ++i) {
        due->Label3_Click(i % 7);
        clickControlla();
        waitFor([] { return false; }, 50);
    }
    const double silentStall = double(longest) / 1e6;
    longest = 0;
    last = -1;
    // The switch turned on and the question read: the first connection happens meanwhile.
    const qint64 start = clock.nsecsElapsed();
    reader.setOn(true);
    due->readQuestion();
    if (!waitFor([&] { return reader.voice().status() != ui::Voice::Status::Unknown && anyDelivered(); }, 20000)
        || reader.voice().status() != ui::Voice::Status::Ready) {
        std::printf("Lettura ad alta voce: nessuna voce italiana raggiungibile (speech-dispatcher)\n");
        reader.setVoice(nullptr);
        return 1;
    }
    const double firstMs = double(delivered.front() - start) / 1e6;
    waitFor([] { return false; }, 300);
    const double connectStall = double(longest) / 1e6, connectCpu = double(longestCpu) / 1e6;
    longest = 0;
    last = -1;

    std::vector<double> latencies;
    for (int i = 0; i < runs; ++i) {
        due->Label3_Click(i % 7);  // a new answer, so that "Controlla" gives a verdict
        {
            QMutexLocker hold(&lock);
            delivered.clear();
        }
        const qint64 before = clock.nsecsElapsed();
        clickControlla();
        if (!waitFor(anyDelivered, 2000)) {
            std::printf("Lettura ad alta voce: il verdetto non è arrivato al servizio vocale\n");
            return 1;
        }
        latencies.push_back(double(delivered.front() - before) / 1e6);
        waitFor([] { return false; }, 50);
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2], worst = latencies.back();
    const double p90 = latencies[latencies.size() * 9 / 10];
    const double clickStall = double(longest) / 1e6, clickCpu = double(longestCpu) / 1e6;
    const double stall = std::max(connectStall, clickStall);

    std::printf("Lettura ad alta voce (%s)\n", qPrintable(reader.voice().description()));
    std::printf("  prima connessione, dal clic sull'interruttore alla prima frase al servizio: %.0f ms\n", firstMs);
    std::printf("  clic su Controlla -> verdetto al servizio vocale (%d clic): mediana %.1f ms, 90%% entro %.1f ms, "
                "massimo %.1f ms (obiettivo <= 100 ms) %s\n",
                runs, median, p90, worst, worst <= 100 ? "OK" : "OLTRE");
    std::printf("  pausa più lunga del thread grafico (timer da 10 ms, prima connessione compresa): %.1f ms "
                "(obiettivo <= 50 ms) %s\n",
                stall, stall <= 50 ? "OK" : "OLTRE");
    std::printf("    durante la prima connessione %.1f ms (di cui lavoro del thread %.1f ms), durante i clic %.1f ms "
                "(di cui lavoro del thread %.1f ms)\n",
                connectStall, connectCpu, clickStall, clickCpu);
    std::printf("  la stessa pausa con l'interruttore spento, per confronto: %.1f ms\n", silentStall);
    activities.closeAll();
    reader.setVoice(nullptr);
    return worst <= 100 && stall <= 50 ? 0 : 1;
}
