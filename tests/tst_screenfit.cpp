// The sizes --scala auto relies on, and where a window opens: centred with its frame, and
// wholly on the screen's work area.
#include "app/activitywindows.h"
#include "app/frmmenu.h"
#include "app/screen/startscreen.h"
#include "ui/form.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace nimbra;

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    // The factor is worked out for the largest window before any window exists: no window of
    // the program may be larger, and the menu is that large.
    void noWindowIsLargerThanTheOneMeasured()
    {
        app::ActivityWindows activities(app::programActivities());
        app::FrmMenu menu(activities);
        QCOMPARE(menu.size(), app::kLargestWindow);
        for (int i = 0; i < activities.count(); ++i) {
            ui::Form* form = activities.open(i);
            QVERIFY(form);
            QVERIFY2(form->width() <= app::kLargestWindow.width() && form->height() <= app::kLargestWindow.height(),
                     qPrintable(form->windowTitle()));
        }
    }

    void windowsOpenCentredAndWhollyOnTheScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(800, 800));  // the offscreen platform's one screen

        // Without a measured frame: centred exactly as always.
        ui::Form plain("Plain", QStringLiteral("plain"), 10725, 7470);
        plain.centreOnScreen();
        QCOMPARE(plain.pos(), QPoint(43, 151));

        // With the frame the start-up measured: the frame is centred and inside too.
        const QMargins frame(6, 30, 6, 6);
        ui::Form framed("Framed", QStringLiteral("framed"), 10725, 7470);
        framed.centreOnScreen(frame);
        const QRect outer(framed.pos(), framed.size().grownBy(frame));
        QVERIFY2(screen.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(outer.x()).arg(outer.y())
                                                        .arg(outer.width()).arg(outer.height())));
        QVERIFY(qAbs(outer.left() - (screen.right() - outer.right())) <= 1);
        QVERIFY(qAbs(outer.top() - (screen.bottom() - outer.bottom())) <= 1);

        // Larger than the screen: its title bar and top-left corner stay in view.
        ui::Form huge("Huge", QStringLiteral("huge"), 13500, 12750);
        huge.centreOnScreen();
        QCOMPARE(huge.pos(), screen.topLeft());
    }

    // The one fit rule, with the bounds of its two users: a window on a board (1 to 4, whole
    // hundredths, rounded down) and the program in a browser page (0.25 to 8, unrounded).
    void fitFactor_data()
    {
        QTest::addColumn<QSizeF>("room");
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("factor");
        const auto row = [](const char* name, QSizeF room, QSizeF content, double lowest, double highest, double step,
                            double factor) {
            QTest::newRow(name) << room << content << lowest << highest << step << factor;
        };
        const QSizeF board(720, 503), page(723, 528);
        row("board: the width decides, rounded down", {1023, 767}, board, 1, 4, 0.01, 1.42);
        row("board: the height decides", {1365, 727}, board, 1, 4, 0.01, 1.44);
        row("board: an exact fit keeps its step", {1440, 1006}, board, 1, 4, 0.01, 2);
        row("board: held at the top", {3839, 2159}, board, 1, 4, 0.01, 4);
        row("board: held at the bottom", {639, 479}, board, 1, 4, 0.01, 1);
        row("board: a lower bottom where Qt enlarges", {639, 399}, board, 0.66, 4, 0.01, 0.79);
        row("page: as it comes", {1000, 700}, page, 0.25, 8, 0, 700 / 528.0);
        row("page: a phone upright", {360, 740}, page, 0.25, 8, 0, 360 / 723.0);
        row("page: held at the bottom", {100, 100}, page, 0.25, 8, 0, 0.25);
        row("page: held at the top", {8000, 6000}, page, 0.25, 8, 0, 8);
        row("no room at all: the bottom", {-4, 700}, page, 0.25, 8, 0, 0.25);
        row("nothing to fit: the bottom", {1000, 700}, {0, 0}, 1, 4, 0.01, 1);
    }

    void fitFactor()
    {
        QFETCH(QSizeF, room);
        QFETCH(QSizeF, content);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        QFETCH(double, step);
        QFETCH(double, factor);
        const double got = app::fitFactor(room, content, app::FitBounds{lowest, highest, step});
        QCOMPARE(got, factor);
        if (got > lowest && !content.isEmpty())
            QVERIFY(content.width() * got <= room.width() + 1e-6 && content.height() * got <= room.height() + 1e-6);
    }

    // Where a window of a given outer size opens: centred on what the screen shows, into the
    // work area, and never off the screen, whatever the work area says.
    void placement_data()
    {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QRect>("shown");
        QTest::addColumn<QRect>("work");
        QTest::addColumn<QPoint>("at");
        const QRect projector(0, 0, 1024, 768);
        QTest::newRow("centred") << QSize(724, 528) << projector << projector << QPoint(150, 120);
        QTest::newRow("below a top panel") << QSize(1010, 723) << projector << QRect(0, 40, 1024, 728) << QPoint(7, 40);
        QTest::newRow("a work area at the far corner") << QSize(723, 528) << projector << QRect(1000, 700, 24, 68)
                                                       << QPoint(301, 240);
        QTest::newRow("a work area beyond the screen") << QSize(723, 528) << projector << QRect(-3000, -2000, 500, 400)
                                                       << QPoint(0, 0);
        QTest::newRow("a monitor away from the origin") << QSize(1100, 766) << QRect(0, 312, 1366, 768)
                                                        << QRect(0, 312, 1366, 768) << QPoint(133, 313);
        QTest::newRow("larger than the screen: the corner in view") << QSize(1100, 800) << projector << projector
                                                                    << QPoint(0, 0);
    }

    void placement()
    {
        QFETCH(QSize, outer);
        QFETCH(QRect, shown);
        QFETCH(QRect, work);
        QFETCH(QPoint, at);
        QCOMPARE(ui::Form::placement(outer, shown, work), at);
    }

    // What the start-up reads from Qt's screen is that screen, in its own pixels.
    void startScreenOfQtsScreen()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const app::StartScreen start = app::startScreenOf(screen, QMargins(1, 2, 3, 4));
        QCOMPARE(start.workArea, QRect(0, 0, 800, 800));
        QCOMPARE(start.frame, QMargins(1, 2, 3, 4));
        QCOMPARE(start.platformScale, 1.0);
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
