// Opening each window (build + first paint) and the work of single clicks, as medians,
// each also as a ratio to building and painting the floor window in the same process.
#include "app/activitywindows.h"
#include "app/frmmenu.h"
#include "bench/benchkit.h"
#include "ui/anibutton.h"
#include "ui/form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace nimbra;

namespace {

double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Shows the window and lets it paint itself once, as opening it on screen does.
void showAndPaint(QWidget* w)
{
    w->show();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[])
{
    bench::BenchApp app(argc, argv);
    const int runs = app.runs();

    // Warm-up: the first window of a process pays for the fonts, the style and the artwork
    // once; every later opening is what the child waits for.
    {
        QWidget w;
        w.setFixedSize(715, 498);
        showAndPaint(&w);
        for (const auto& activity : app::programActivities()) {
            ui::Form* f = activity.create();
            showAndPaint(f);
            delete f;
        }
    }

    // Opening = building the window and its first paint; closing it again is not timed.
    using Opener = std::function<QWidget*()>;
    const auto openingMs = [](const Opener& open) {
        QElapsedTimer t;
        t.start();
        QWidget* w = open();
        showAndPaint(w);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        delete w;
        return ms;
    };
    const Opener floorWindow = [] {
        auto* window = new QWidget;
        window->setFixedSize(715, 498);
        auto* label = new QLabel(QStringLiteral("floor"), window);
        label->move(20, 20);
        return window;
    };
    // The floor is measured interleaved with each window, so drift in the machine's speed
    // weighs on both sides of every ratio alike.
    std::vector<double> allFloor;
    const auto paired = [&](const Opener& open) {
        std::vector<double> floorTimes, workTimes;
        for (int i = 0; i < runs; ++i) {
            floorTimes.push_back(openingMs(floorWindow));
            workTimes.push_back(openingMs(open));
        }
        allFloor.insert(allFloor.end(), floorTimes.begin(), floorTimes.end());
        std::sort(floorTimes.begin(), floorTimes.end());
        std::sort(workTimes.begin(), workTimes.end());
        return std::make_pair(workTimes[workTimes.size() / 2], floorTimes[floorTimes.size() / 2]);
    };
    const auto row = [](const char* name, std::pair<double, double> r) {
        std::printf("%-44s %10.3f %10.3f %8.2f\n", name, r.first, r.second, r.first / r.second);
    };

    app::ActivityWindows activities(app::programActivities());
    std::printf("%-44s %10s %10s %8s\n", "in-process (offscreen), after a warm-up", "median ms", "floor ms", "ratio");
    row("FrmMenu: open + first paint", paired([&] { return new app::FrmMenu(activities); }));
    const char* names[] = {"FrmUno (In viaggio)", "FrmDue (Fattori climatici)", "FrmTre (Ingredienti)"};
    double worstOpening = 0;
    for (int i = 0; i < 3; ++i) {
        const auto factory = app::programActivities()[size_t(i)].create;
        const auto r = paired([&]() -> QWidget* { return factory(); });
        worstOpening = std::max(worstOpening, r.first / r.second);
        row((QByteArray(names[i]) + ": open + first paint").constData(), r);
    }
    std::sort(allFloor.begin(), allFloor.end());
    const double floor = allFloor[allFloor.size() / 2];
    std::printf("target (opening any activity window <= 3x): %s\n", worstOpening <= 3.0 ? "met" : "NOT met");

    // "Controlla" on a full pot, then "cambia" (outside the timing) to refill it.
    {
        ui::Form* pot = app::programActivities()[2].create();
        pot->show();
        ui::AniButton* controlla = pot->button("AniPushButton1");
        ui::AniButton* cambia = pot->button("AniPushButton2");
        auto names = pot->array<ui::Label>("LblIngredienti");
        auto places = pot->array<ui::Label>("LblIngr");
        if (controlla && cambia && names.size() >= 7 && places.size() == 7) {
            std::vector<double> times;
            for (int r = 0; r < runs; ++r) {
                cambia->click();
                for (int i = 0; i < 7; ++i)
                    places[i]->setCaption(names[(i + r) % 12]->caption());
                QCoreApplication::processEvents();  // the refilled pot is on screen before the click
                QElapsedTimer t;
                t.start();
                controlla->click();
                QCoreApplication::processEvents();
                times.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            std::sort(times.begin(), times.end());
            const double ms = times[times.size() / 2];
            row("FrmTre: Controlla on a full pot", {ms, floor});
        }
        delete pot;
    }

    // A box click in "Fattori climatici" with its repaint.
    {
        ui::Form* due = app::programActivities()[1].create();
        due->show();
        QCoreApplication::processEvents();
        ui::Label* box = due->label("Label3", 2);
        if (box) {
            const double ms = medianMs(runs, [&] {
                bench::click(due, QRectF(box->geometry()).center());
                QCoreApplication::processEvents();
            });
            row("FrmDue: box click + repaint", {ms, floor});
        }
        delete due;
    }
    return 0;
}
