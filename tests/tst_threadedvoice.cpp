// The worker-thread voice shared by speech-dispatcher and SAPI, with a worker that stands in
// for the service behind it: every call lands on the worker's own thread, an open asked for is
// always answered (even when its text was cut before it left), only the latest text is said,
// a missing service is tried again on the next use, and the status follows the worker. Every
// signal of the voice reaches its listeners on the window's thread, whichever thread the
// service answers on; only the benchmark's probe runs on the worker's.
#include "app/speech/threadedvoice.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <atomic>
#include <vector>

using namespace nimbra;
using ui::Voice;

namespace {

struct Record {
    QMutex lock;
    std::vector<QString> said;
    int opens = 0;
    QObject* worker = nullptr;  // made on first use
    bool offThread = true;      // every call ran off the window's thread
    bool startedFirst = false;  // the start hook ran before anything else
    std::atomic<bool> available{true};
};

class FakeWorker : public app::VoiceWorker {
public:
    FakeWorker(Record& r, QThread* gui) : m_r(r), m_gui(gui) {}

    void started() override
    {
        QMutexLocker l(&m_r.lock);
        m_r.startedFirst = m_r.opens == 0 && m_r.said.empty();
        note();
    }
    void open() override
    {
        {
            QMutexLocker l(&m_r.lock);
            note();
            if (m_open)
                return;
            ++m_r.opens;
        }
        // A service that takes its time to answer, as a daemon being started does.
        QThread::msleep(100);
        m_open = m_r.available.load();
        if (m_open)
            emit ready(QStringLiteral("it: finta"));
        else
            emit missing();
    }
    void say(int id, const QString& text) override
    {
        if (!m_open)
            return;
        {
            QMutexLocker l(&m_r.lock);
            note();
            m_r.said.push_back(text);
        }
        emit delivered(id);
        emit finished(id);
    }
    void stop() override { note(); }
    void shutDown() override { m_open = false; }

private:
    void note()
    {
        if (QThread::currentThread() == m_gui)
            m_r.offThread = false;
    }
    Record& m_r;
    QThread* m_gui;
    bool m_open = false;
};

std::unique_ptr<app::ThreadedVoice> makeVoice(Record& r)
{
    QThread* gui = QThread::currentThread();
    return std::make_unique<app::ThreadedVoice>([&r, gui] {
        auto* worker = new FakeWorker(r, gui);
        r.worker = worker;
        return worker;
    });
}

// Waits until the worker has done all that was asked of it so far, and its news have reached
// the window's thread.
void settle(Record& r)
{
    QVERIFY(r.worker);
    QMetaObject::invokeMethod(r.worker, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents();
}

// What a listener connected without a context object hears, and whether it ever ran off the
// window's thread.
struct Heard {
    QList<int> delivered, finished;
    int statusChanges = 0;
    bool offWindowThread = false;

    explicit Heard(Voice& voice)
    {
        QThread* gui = QThread::currentThread();
        const auto where = [this, gui] { offWindowThread |= QThread::currentThread() != gui; };
        QObject::connect(&voice, &Voice::delivered, [this, where](int id) { where(); delivered << id; });
        QObject::connect(&voice, &Voice::finished, [this, where](int id) { where(); finished << id; });
        QObject::connect(&voice, &Voice::statusChanged, [this, where] { where(); ++statusChanges; });
    }
};

} // namespace

class TstThreadedVoice : public QObject {
    Q_OBJECT
private slots:
    void opensNothingBeforeUse()
    {
        Record r;
        {
            auto voice = makeVoice(r);
            QCOMPARE(voice->status(), Voice::Status::Unknown);
            voice->stop();
            // No worker was even made, so nothing can open later.
            QCOMPARE(r.worker, nullptr);
        }
        QCOMPARE(r.opens, 0);
        QVERIFY(r.startedFirst == false && r.said.empty());
    }

    // Each row: what the window asks in a row, then what the service is asked to say and the
    // status it ends in.
    void sequences_data()
    {
        QTest::addColumn<QString>("calls");   // s<text> say, x stop, p prepare
        QTest::addColumn<bool>("available");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("opens");  // a text asks anew of a service that was missing
        const int ready = int(Voice::Status::Ready), missing = int(Voice::Status::Missing);
        QTest::newRow("one text") << "sa" << true << QStringList{"a"} << ready << 1;
        QTest::newRow("only the latest of texts given while opening") << "sa sb sc" << true << QStringList{"c"} << ready << 1;
        QTest::newRow("cut before it left: the open is still answered") << "sa x" << true << QStringList{} << ready << 1;
        QTest::newRow("prepare, then a text") << "p sa" << true << QStringList{"a"} << ready << 1;
        QTest::newRow("no service") << "sa" << false << QStringList{} << missing << 1;
        QTest::newRow("no service, cut before it left") << "p sa x" << false << QStringList{} << missing << 2;
    }
    void sequences()
    {
        QFETCH(QString, calls);
        QFETCH(bool, available);
        QFETCH(QStringList, said);
        QFETCH(int, status);
        QFETCH(int, opens);
        Record r;
        r.available = available;
        auto voice = makeVoice(r);
        Heard heard(*voice);
        // The benchmark's probe: on the worker's thread, at the moment itself.
        QList<int> probed;
        bool probedOnWorker = true;
        QThread* gui = QThread::currentThread();
        voice->setDeliveryProbe([&](int id) {
            probedOnWorker &= QThread::currentThread() != gui;
            probed << id;
        });
        int id = 0;
        QElapsedTimer t;
        t.start();
        for (const QString& call : calls.split(QLatin1Char(' '))) {
            if (call.startsWith(QLatin1Char('s')))
                voice->say(++id, call.mid(1));
            else if (call == QLatin1String("x"))
                voice->stop();
            else
                voice->prepare();
        }
        // The window's thread was never held up by the slow open.
        QVERIFY2(t.elapsed() < 50, qPrintable(QString::number(t.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(int(voice->status()), status, 3000);
        settle(r);
        QMutexLocker l(&r.lock);
        QCOMPARE(QStringList(r.said.begin(), r.said.end()), said);
        QCOMPARE(r.opens, opens);
        QVERIFY(r.offThread);
        QVERIFY(r.startedFirst);
        QCOMPARE(heard.delivered.size(), said.size());
        QCOMPARE(heard.finished, heard.delivered);
        QCOMPARE(heard.statusChanges, 1);
        QVERIFY(!heard.offWindowThread);
        QCOMPARE(probed, heard.delivered);
        QVERIFY(probedOnWorker);
        if (status == int(Voice::Status::Ready))
            QVERIFY(!voice->description().isEmpty());
    }

    // A service missing at first is asked again at the next use, and found once it is there.
    void missingTriesAgain()
    {
        Record r;
        r.available = false;
        auto voice = makeVoice(r);
        voice->prepare();
        QTRY_COMPARE_WITH_TIMEOUT(voice->status(), Voice::Status::Missing, 3000);
        r.available = true;
        voice->say(1, QStringLiteral("di nuovo"));
        QTRY_COMPARE_WITH_TIMEOUT(voice->status(), Voice::Status::Ready, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(r.said.size(), size_t(1), 3000);
        QMutexLocker l(&r.lock);
        QCOMPARE(r.opens, 2);
    }
};

QTEST_GUILESS_MAIN(TstThreadedVoice)
#include "tst_threadedvoice.moc"
