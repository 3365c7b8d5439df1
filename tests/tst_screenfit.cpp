// The sizes --scala auto relies on, and where a window opens: centred with its frame, and
// wholly on the screen's work area.
#include "app/activitywindows.h"
#include "app/frmmenu.h"
#include "app/startscreen.h"
#include "ui/form.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace nimbra;

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ui::Form::setExpectedFrame({}); }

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
        ui::Form::setExpectedFrame(frame);
        ui::Form framed("Framed", QStringLiteral("framed"), 10725, 7470);
        framed.centreOnScreen();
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
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
