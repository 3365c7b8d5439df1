// What the board start measures, with the real first application object Qt makes before the
// program's own: the offscreen platform, given monitors by a configuration file, stands in for
// a desktop's wiring. No application object may exist here, as in main() at that moment.
#include "app/screen/startscreen.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace nimbra;

class TestScreenFitProbe : public QObject {
    Q_OBJECT
private slots:
    void measuresAsQtWillDraw_data()
    {
        QTest::addColumn<QByteArray>("screens");      // offscreen's "screens" array; the first is Qt's first
        QTest::addColumn<QByteArray>("environment");  // NAME=VALUE, or empty
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<double>("platformScale");
        QTest::addColumn<double>("factor");           // what --scala auto then uses
        const QByteArray laptopAtOrigin = R"({"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768})";
        QTest::newRow("one laptop") << "[" + laptopAtOrigin + "]" << QByteArray() << QRect(0, 0, 1366, 768) << 1.0 << 1.52;
        QTest::newRow("mirrored on a projector: their common part")
            << "[" + laptopAtOrigin + R"(, {"name": "projector", "x": 0, "y": 0, "width": 1024, "height": 768}])"
            << QByteArray() << QRect(0, 0, 1024, 768) << 1.0 << 1.42;
        QTest::newRow("no monitor at the origin: Qt's first")
            << QByteArray(R"([{"name": "laptop", "x": 0, "y": 312, "width": 1366, "height": 768},
                             {"name": "tv", "x": 1366, "y": 0, "width": 1920, "height": 1080}])")
            << QByteArray() << QRect(0, 312, 1366, 768) << 1.0 << 1.52;
        QTest::newRow("Qt's own factor from its environment, even too large")
            << "[" + laptopAtOrigin + "]" << QByteArray("QT_SCREEN_SCALE_FACTORS=2") << QRect(0, 0, 1366, 768) << 2.0
            << 0.76;
        QTest::newRow("QT_SCALE_FACTOR is left out: the factor chosen replaces it")
            << "[" + laptopAtOrigin + "]" << QByteArray("QT_SCALE_FACTOR=3") << QRect(0, 0, 1366, 768) << 1.0 << 1.52;
    }

    void measuresAsQtWillDraw()
    {
        QFETCH(QByteArray, screens);
        QFETCH(QByteArray, environment);
        QFETCH(QRect, workArea);
        QFETCH(double, platformScale);
        QFETCH(double, factor);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile config(dir.filePath(QStringLiteral("screens.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": )" + screens + "}");
        config.close();
        // A list, as a desktop may give it: Qt starts the first platform it can.
        qputenv("QT_QPA_PLATFORM", "nosuchplatform;offscreen:configfile=" + config.fileName().toLocal8Bit());
        const qsizetype equals = environment.indexOf('=');
        const QByteArray name = environment.left(equals), value = environment.mid(equals + 1);
        if (!name.isEmpty())
            qputenv(name.constData(), value);

        const std::optional<app::StartScreen> start = app::measureStartScreen();
        if (!name.isEmpty()) {
            // Put back as it was: the program's own application object reads it again.
            QCOMPARE(qgetenv(name.constData()), value);
            qunsetenv(name.constData());
        }
        qunsetenv("QT_QPA_PLATFORM");
        QVERIFY(start);
        QCOMPARE(start->workArea, workArea);
        QCOMPARE(start->platformScale, platformScale);
        QCOMPARE(start->frame, QMargins());  // offscreen windows have none
        QCOMPARE(app::fittingScale(*start), factor);
    }
};

QTEST_APPLESS_MAIN(TestScreenFitProbe)
#include "tst_screenfit_probe.moc"
