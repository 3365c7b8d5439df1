/*
 * Tests the quiz state helpers: a random stream that restarts from one fixed state, the draw
 * estrai built on it, AzzeraStato clearing the shared quiz() record, and 16-bit counters that stop
 * at their top. The tests share process-wide state, so each one that reads the stream restarts it
 * first.
 */
#include "state/quizstate.h"
#include "state/random.h"

#include <QTest>

using namespace nimbra::state;

class TestState : public QObject {
    Q_OBJECT
private slots:
    void randomStreamStartsFromTheFixedState()
    {
        // Restarting first keeps the expected values independent of the tests that ran before.
        riavviaCasualePerTest();
        QCOMPARE(Rnd(), 0.7055475115776062);
        QCOMPARE(Rnd(), 0.5334240198135376);
        QCOMPARE(Rnd(), 0.5795186161994934);
        riavviaCasualePerTest();
        QCOMPARE(Rnd(), 0.7055475115776062);
    }

    void drawIsIntegerPartOfNTimesRPlusOne()
    {
        riavviaCasualePerTest();
        // 7 * 0.7055... + 1 = 5.93..., 7 * 0.5334... + 1 = 4.73..., 2 * 0.5795... + 1 = 2.15...
        QCOMPARE(estrai(7), 5);
        QCOMPARE(estrai(7), 4);
        QCOMPARE(estrai(2), 2);
        // A long run of draws checks the ranges: estrai(7) stays in 1..7 and Rnd() in [0, 1).
        for (int i = 0; i < 100000; ++i) {
            const int n = estrai(7);
            QVERIFY(n >= 1 && n <= 7);
            const double r = Rnd();
            QVERIFY(r >= 0.0 && r < 1.0);
        }
    }

    void azzeraStatoResetsEverything()
    {
        QuizState& q = quiz();
        // Every field is set away from its reset value, so any field AzzeraStato left alone would
        // fail a check below.
        q = {5, 6, 7, 8, 9, SI};
        AzzeraStato();
        QCOMPARE(q.NumCorretti, int16_t(0));
        QCOMPARE(q.NumErrati, int16_t(0));
        QCOMPARE(q.NumGiustiParziali, int16_t(0));
        QCOMPARE(q.NumErratiParziali, int16_t(0));
        QCOMPARE(q.ErroriDiFila, int16_t(0));
        QCOMPARE(q.Controllato, NO);
    }

    void countersStopAt32767AndShowPlainDigits()
    {
        // One below the int16_t top: the first add reaches 32767, and the second must leave it
        // there instead of wrapping negative.
        int16_t c = 32766;
        aggiungiUno(c);
        QCOMPARE(c, int16_t(32767));
        aggiungiUno(c);
        QCOMPARE(c, int16_t(32767));
        QCOMPARE(testoContatore(c), QStringLiteral("32767"));
        QCOMPARE(testoContatore(0), QStringLiteral("0"));
        QCOMPARE(testoContatore(12), QStringLiteral("12"));
    }
};

QTEST_GUILESS_MAIN(TestState)
#include "tst_state.moc"
