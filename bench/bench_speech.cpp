// Reading aloud with the platform's real speech service: the time from a click on "Controlla"
// to its verdict reaching the service, and the longest the window's thread is kept from its
// 10 ms timer meanwhile, the first connection (which may start the daemon) included.
#include "activities/fattori/frmdue.h"
#include "app/activitywindows.h"
#include "app/speech/speech.h"
#include "app/speech/threadedvoice.h"
#include "bench/benchkit.h"
#include "ui/reader.h"

#include <QMutex>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace nimbra;
using bench::waitFor;

int main(int argc, char* argv[])
{
    bench::BenchApp app(argc, argv);
    const int runs = app.runs();
    // The window's thread: the longest gap between two ticks of a 10 ms timer.
    bench::GuiGapMeter gaps;

    ui::Reader& reader = ui::reader();
    // Stamped on the voice's own thread the moment the service took the text: the delivered
    // signal reaches the window's thread only after what waits in its queue.
    std::vector<qint64> delivered;
    QMutex lock;
    std::unique_ptr<ui::Voice> voice = app::createPlatformVoice();
    auto* threaded = dynamic_cast<app::ThreadedVoice*>(voice.get());
    if (!threaded) {
        std::printf("Lettura ad alta voce: il servizio vocale di questa piattaforma non ha un thread suo\n");
        return 1;
    }
    threaded->setDeliveryProbe([&](int) {
        QMutexLocker hold(&lock);
        delivered.push_back(gaps.now());
    });
    reader.setVoice(std::move(voice));
    const auto anyDelivered = [&] {
        QMutexLocker hold(&lock);
        return !delivered.empty();
    };

    // The window is open before the switch: building and painting it is not the voice's work.
    app::ActivityWindows activities(app::programActivities());
    auto* due = static_cast<fattori::FrmDue*>(activities.open(1));
    ui::AniButton* controlla = due->button("AniPushButton1");
    const QPointF at = controlla->rect().center();
    const auto clickControlla = [&] { bench::click(controlla, at); };
    // The same clicks with the switch off: what the window's own work costs (the faces are
    // drawn the first time here), for comparison.
    waitFor([] { return false; }, 300);
    gaps.reset();
    for (int i = 0; i < 14; ++i) {
        due->Label3_Click(i % 7);
        clickControlla();
        waitFor([] { return false; }, 50);
    }
    const double silentStall = gaps.longestMs();
    gaps.reset();
    // The switch turned on and the question read: the first connection happens meanwhile.
    const qint64 start = gaps.now();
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
    const double connectStall = gaps.longestMs(), connectCpu = gaps.longestCpuMs();
    gaps.reset();

    std::vector<double> latencies;
    for (int i = 0; i < runs; ++i) {
        due->Label3_Click(i % 7);  // a new answer, so that "Controlla" gives a verdict
        {
            QMutexLocker hold(&lock);
            delivered.clear();
        }
        const qint64 before = gaps.now();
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
    const double clickStall = gaps.longestMs(), clickCpu = gaps.longestCpuMs();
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
