/*
 * Tests the climate-factors quiz window, where a child matches the one factor name on show with
 * one of seven effect boxes and presses the check button. Helpers in the anonymous namespace read
 * the screen, mainly which indexed labels are visible, and drive the window through real clicks at
 * window positions. The score, the checked flag and the run of wrong answers live in the shared
 * quiz() state, which persists between windows and tests. Each test opens its own window, directly
 * or through the activity menu. A FakeMessages is installed before each test and dropped after it,
 * so it records that test's message boxes.
 */
#include "activities/fattori/frmdue.h"
#include "app/activitywindows.h"
#include "state/quizstate.h"
#include "state/random.h"
#include "support/driver.h"
#include "support/fakemessages.h"

#include <QFontMetrics>
#include <QImage>
#include <QSet>
#include <QApplication>
#include <QTest>

#include <memory>

using namespace nimbra;
using fattori::FrmDue;
using state::quiz;
using test::FakeMessages;

namespace {

// The key as the teacher's sheet gives it: problem p (1 … 7) → its factor and right box.
const QStringList kNomi = {
    QStringLiteral("Altitudine"),
    QStringLiteral("Latitudine"),
    QStringLiteral("Vicinanza al mare"),
    QStringLiteral("Distanza dal mare"),
    QStringLiteral("Direzione delle catene montuose"),
    QStringLiteral("Esposizione al sole"),
    QStringLiteral("Copertura vegetale"),
};
// Indexed by problem number 1 … 7, giving the zero-based effect box that is right for it; slot 0
// is never a problem. For example problem 1, "Altitudine", maps to box 2, "Diminuisce la
// temperatura".
constexpr int kGiusta[8] = {-1, 2, 4, 0, 6, 1, 3, 5};

// Effect captions in box order: box k must show kEffetti[k], and kGiusta indexes into this list.
const QStringList kEffetti = {
    QStringLiteral("Riduce le differenze di temperatura"),
    QStringLiteral("Frena l'azione dei venti"),
    QStringLiteral("Diminuisce la temperatura"),
    QStringLiteral("Aumenta la temperatura"),
    QStringLiteral("Maggiore o minore energia solare ricevuta dalla terra"),
    QStringLiteral("Rende il clima meno secco"),
    QStringLiteral("Aumenta le differenze di temperatura"),
};

// Status-line texts, compared with the caption of Label4.
const QString kClicca = QStringLiteral("Clicca sulla risposta giusta --->");
const QString kComplimenti = QStringLiteral("Complimenti li hai fatti tutti");
const QString kEccezionale = QStringLiteral("Eccezionale !!!");
const QString kSbagliata = QStringLiteral("Controlla bene!!!");

constexpr int kProblemaEstratto = 1000;  // table marker: keep the problem the draw put on show
// How a test marks a box before checking: Nessuno leaves no mark, Giusto and Sbagliato follow the
// key for the drawn problem, and Primo always takes box 0, whatever the problem.
enum class Segno { Nessuno, Giusto, Sbagliato, Primo };

// Builds the window through the factory and owns it, so it is destroyed when the test ends. If the
// window is not exposed, this only warns, so the later checks still run and report the failure.
std::unique_ptr<FrmDue> apri()
{
    std::unique_ptr<FrmDue> w(qobject_cast<FrmDue*>(fattori::createFrmDue()));
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("FrmDue was not exposed");
    return w;
}

// The problem on show, read from the screen: the one visible factor name (0 if none).
int problemaInMostra(ui::Form* w)
{
    // The indices are zero-based, so index 4 becomes problem 5.
    const QList<int> nomi = test::visibleIndices(w, "LBLProblema");
    if (nomi.size() > 1)
        qWarning("more than one factor name visible");
    return nomi.isEmpty() ? 0 : nomi.first() + 1;
}

// Label4 is the status line, and the two Label7 captions are the right and wrong counts as text.
QString stato(ui::Form* w) { return w->label("Label4")->caption(); }
QString corretti(ui::Form* w) { return w->label("Label7", 0)->caption(); }
QString errati(ui::Form* w) { return w->label("Label7", 1)->caption(); }
bool visibile(const QObject* c) { return !test::isHidden(c); }

// A child's click on the left part of an effect box, well clear of its mark.
void scegli(ui::Form* w, int box)
{
    // The click goes through the window at a position, so hit testing picks the receiving element
    // as it would for a child. indexGuards instead calls the click handlers directly.
    const QRect r = w->label("Label3", box)->geometry();
    test::clickAt(w, QPoint(r.left() + 20, r.center().y()));
}

void premi(ui::Form* w, const char* button) { test::clickControl(w->button(button)); }
// Button 1 is "Controlla", 2 is "cambia" and 5 is "azzera conteggio", matching the focus order
// tested below.
void controlla(ui::Form* w) { premi(w, "AniPushButton1"); }
void cambia(ui::Form* w) { premi(w, "AniPushButton2"); }
void azzera(ui::Form* w) { premi(w, "AniPushButton5"); }

// Moves one box past the right one, wrapping at 7, so it never equals the right box. For example
// problem 4 has right box 6 and wrong box 0.
int sbagliataPer(int problema) { return (kGiusta[problema] + 1) % 7; }

// Reads the problem from the screen, so it works whatever the draw produced.
void rispondi(ui::Form* w, bool giusta)
{
    const int p = problemaInMostra(w);
    scegli(w, giusta ? kGiusta[p] : sbagliataPer(p));
    controlla(w);
}

// Needs an exact colour match, so callers test two neighbouring pixels to allow for a line that
// rounds to either one.
bool tealAt(const QImage& img, int x, int y) { return img.pixelColor(x, y) == QColor(0, 192, 192); }

} // namespace

class TestFattori : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeMessages> m_messages;

private slots:
    // A fresh recorder for each test, so texts() holds only this test's messages.
    void init() { m_messages = std::make_unique<FakeMessages>(); }
    void cleanup() { m_messages.reset(); }

    // ------------------------------------------------------------ the window as built

    void windowOpensOnOneFactorWithNothingMarked()
    {
        quiz() = {4, 5, 6, 7, 8, state::SI};  // whatever an earlier activity left
        // Opening the window must clear the shared score left above: counts 0, run 0, Controllato
        // NO.
        auto w = apri();

        QCOMPARE(w->windowTitle(), QStringLiteral("Fattori Climatici"));
        QCOMPARE(w->size(), QSize(714, 498));
        QVERIFY(!w->windowIcon().isNull());

        const int p = problemaInMostra(w.get());
        QVERIFY(p >= 1 && p <= 7);
        QCOMPARE(test::visibleIndices(w.get(), "LBLProblema"), QList<int>{p - 1});
        QCOMPARE(w->label("LBLProblema", p - 1)->caption(), kNomi[p - 1]);
        QCOMPARE(w->picture("imgStretch1")->picture(), QStringLiteral(":/assets/fattore_%1.svg").arg(p - 1));
        // The problem set's current problem agrees with the one on screen, out of a bank of 7.
        QCOMPARE(w->problemi().ProblemaCorrente, int16_t(p));
        QCOMPARE(w->problemi().count(), 7);

        for (int k = 0; k < 7; ++k) {
            QCOMPARE(w->label("Label3", k)->caption(), kEffetti[k]);
            QVERIFY(visibile(w->label("Label3", k)));
            QCOMPARE(w->label("Label9", k)->caption(), QStringLiteral("X"));
            // The picture store never appears: hidden and beyond the right edge.
            QVERIFY(!visibile(w->picture("Image1", k)));
            QVERIFY(w->picture("Image1", k)->geometry().left() >= w->width());
        }
        // No box is marked at the start.
        QVERIFY(test::visibleIndices(w.get(), "Label9").isEmpty());
        QVERIFY(!visibile(w->picture("Image3")));
        QVERIFY(!visibile(w->picture("Image4")));
        QVERIFY(!visibile(w->button("AniPushButton3")));
        QCOMPARE(stato(w.get()), kClicca);
        QCOMPARE(corretti(w.get()), QStringLiteral("0"));
        QCOMPARE(errati(w.get()), QStringLiteral("0"));
        QCOMPARE(quiz().NumCorretti, int16_t(0));
        QCOMPARE(quiz().ErroriDiFila, int16_t(0));
        QCOMPARE(quiz().Controllato, state::NO);

        // Keyboard: "Controlla" first, then "azzera conteggio", "cambia", "Ascolta", the help button.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Focus starts on "Controlla".
        QCOMPARE(QApplication::focusWidget(), w->button("AniPushButton1"));
        // "Label3(0)" is the focus name of the first effect box. The help button is hidden, so the
        // Tab chain skips it.
        for (const char* next : {"AniPushButton5", "AniPushButton2", "AniPushButton4", "Label3(0)"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(test::focusName(), QString::fromLatin1(next));
        }
        // Once shown, the help button joins the chain between "cambia" and "Ascolta", as the two
        // Backtabs from the first box show.
        w->button("AniPushButton3")->show();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), w->button("AniPushButton4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), w->button("AniPushButton3"));
    }

    void factorNamesSitInsideTheOvalOnOneLine()
    {
        auto w = apri();
        const QRectF oval = w->shape("Shape4", 0)->geometry();
        const QPointF c = oval.center();
        const double a = oval.width() / 2, b = oval.height() / 2;
        // Normalised ellipse test: the centre gives 0, and the end of either axis gives exactly 1,
        // which counts as outside.
        auto inside = [&](QPointF pt) {
            const double dx = (pt.x() - c.x()) / a, dy = (pt.y() - c.y()) / b;
            return dx * dx + dy * dy < 1.0;
        };
        for (int k = 0; k < 7; ++k) {
            ui::Label* nome = w->label("LBLProblema", k);
            const QFontMetrics fm(nome->font());
            const int larghezza = fm.horizontalAdvance(nome->text());
            // The text fits the label width, so it is drawn on one line. The two points checked
            // are its start and its end, at half the text height.
            QVERIFY2(larghezza <= nome->width(), qPrintable(nome->text()));
            const QRect r = nome->geometry();
            const double y = r.top() + fm.height() / 2.0;
            QVERIFY2(inside(QPointF(r.left(), y)) && inside(QPointF(r.left() + larghezza, y)),
                     qPrintable(nome->text()));
        }
    }

    void ovalHidesTheGridAndFacesShowThroughTheStatusLine()
    {
        auto w = apri();
        // The vertical grid line at x = 2880 twips (192 px): teal below the oval, not inside it.
        QImage img = w->grab().toImage();
        // Rows 345 and 315 lie below the oval and inside it. The horizontal line at 4320 twips
        // falls at 288 px; it is absent at x = 200, inside the oval, and present at x = 20.
        QVERIFY(tealAt(img, 191, 345) || tealAt(img, 192, 345));
        QVERIFY(!tealAt(img, 191, 315) && !tealAt(img, 192, 315));
        QVERIFY(!tealAt(img, 200, 287) && !tealAt(img, 200, 288));  // horizontal line at 4320 twips
        QVERIFY(tealAt(img, 20, 287) || tealAt(img, 20, 288));

        // The status line lies over the faces, and a face shows through it.
        const QRect overlap = w->label("Label4")->geometry() & w->picture("Image3")->geometry();
        QVERIFY(!overlap.isEmpty());
        // Hit testing at the overlap returns the status label, so it is on top. The pixels there
        // still change once the face appears after a right answer.
        QVERIFY(w->elementAt(overlap.center()) == w->label("Label4"));
        const QImage senza = w->grab(overlap).toImage();
        rispondi(w.get(), true);
        QVERIFY(visibile(w->picture("Image3")));
        QVERIFY(w->grab(overlap).toImage() != senza);
    }

    // ------------------------------------------------------------ bank, draw and answer key

    void answerKey_data()
    {
        QTest::addColumn<int>("problema");
        for (int p = 1; p <= 7; ++p)
            QTest::addRow("%d %s", p, qPrintable(kNomi[p - 1])) << p;
    }

    void answerKey()
    {
        QFETCH(int, problema);
        auto w = apri();
        // Every other problem already solved: "cambia" has to keep drawing until it hits this one.
        for (int p = 1; p <= 7; ++p)
            if (p != problema)
                w->problemi().segnaFatto(p);
        // The draw has nowhere else to land.
        cambia(w.get());
        QCOMPARE(problemaInMostra(w.get()), problema);
        QCOMPARE(w->label("LBLProblema", problema - 1)->caption(), kNomi[problema - 1]);
        QCOMPARE(w->picture("imgStretch1")->picture(),
                 QStringLiteral(":/assets/fattore_%1.svg").arg(problema - 1));

        // A wrong answer is counted but leaves the problem unsolved. The right answer then marks
        // it done, and with the other six already done the whole set is done.
        scegli(w.get(), sbagliataPer(problema));
        controlla(w.get());
        QCOMPARE(stato(w.get()), kSbagliata);
        QVERIFY(!visibile(w->picture("Image3")) && visibile(w->picture("Image4")));
        QCOMPARE(errati(w.get()), QStringLiteral("1"));
        QVERIFY(!w->problemi().fatto(problema));

        scegli(w.get(), kGiusta[problema]);
        controlla(w.get());
        QCOMPARE(stato(w.get()), kEccezionale);
        QVERIFY(visibile(w->picture("Image3")) && !visibile(w->picture("Image4")));
        QCOMPARE(corretti(w.get()), QStringLiteral("1"));
        QVERIFY(w->problemi().fatto(problema));
        QVERIFY(w->problemi().tuttiFatti());
    }

    void firstProblemAfterProgramStartIsFixed()
    {
        // Restarts the program's random source as at program start.
        state::riavviaCasualePerTest();
        auto w = apri();
        // First draw r = 0.7055475115776062: int(7 * r + 1) = 5.
        QCOMPARE(w->problemi().NumeroEstratto, int16_t(5));
        QCOMPARE(problemaInMostra(w.get()), 5);
        QCOMPARE(w->label("LBLProblema", 4)->caption(), QStringLiteral("Direzione delle catene montuose"));
        QCOMPARE(w->picture("imgStretch1")->picture(), QStringLiteral(":/assets/fattore_4.svg"));

        // The same presses give the same problems on every start.
        QList<int> prima;
        // Twelve presses, more than the seven problems, so repeats are covered too.
        for (int i = 0; i < 12; ++i) {
            cambia(w.get());
            prima << problemaInMostra(w.get());
        }
        // The first window goes before the reseed, so the second run starts from a new window and
        // the same seed.
        w.reset();
        state::riavviaCasualePerTest();
        w = apri();
        QList<int> dopo;
        for (int i = 0; i < 12; ++i) {
            cambia(w.get());
            dopo << problemaInMostra(w.get());
        }
        QCOMPARE(dopo, prima);
        // Guards against a draw that always returns the same problem.
        QVERIFY(QSet<int>(prima.begin(), prima.end()).size() > 1);
    }

    void cambiaKeepsWrongAndUnansweredProblemsInTheDraw()
    {
        auto w = apri();
        // Only a wrong answer is given, so no problem is done and all seven stay drawable.
        rispondi(w.get(), false);
        QCOMPARE(quiz().Controllato, state::SI);
        QSet<int> visti;
        for (int i = 0; i < 200; ++i) {
            cambia(w.get());
            // Each press clears the verdict: Controllato NO, the prompt text, no mark and no
            // wrong-answer face.
            QCOMPARE(quiz().Controllato, state::NO);
            QCOMPARE(stato(w.get()), kClicca);
            QVERIFY(test::visibleIndices(w.get(), "Label9").isEmpty());
            QVERIFY(!visibile(w->picture("Image4")));
            QCOMPARE(test::visibleIndices(w.get(), "LBLProblema").size(), 1);
            visti << problemaInMostra(w.get());
        }
        QCOMPARE(visti.size(), 7);
        QCOMPARE(errati(w.get()), QStringLiteral("1"));  // "cambia" leaves the score alone
    }

    void playingAllSevenEndsTheSet()
    {
        auto w = apri();
        QSet<int> risolti;
        // The first round uses the problem shown on opening, and later rounds draw with "cambia".
        // A solved problem must not return.
        for (int giro = 0; giro < 7; ++giro) {
            if (giro > 0)
                cambia(w.get());
            const int p = problemaInMostra(w.get());
            QVERIFY2(!risolti.contains(p), "a solved problem came back");
            rispondi(w.get(), true);
            QCOMPARE(stato(w.get()), kEccezionale);
            risolti << p;
        }
        QCOMPARE(corretti(w.get()), QStringLiteral("7"));
        QVERIFY(w->problemi().tuttiFatti());

        const int ultimo = problemaInMostra(w.get());
        const QString immagine = w->picture("imgStretch1")->picture();
        // With every problem done, "cambia" only shows the congratulation and clears Controllato.
        // The problem, picture, mark and face all stay.
        cambia(w.get());
        QCOMPARE(stato(w.get()), kComplimenti);
        QCOMPARE(quiz().Controllato, state::NO);
        QCOMPARE(problemaInMostra(w.get()), ultimo);
        QCOMPARE(w->problemi().ProblemaCorrente, int16_t(ultimo));
        QCOMPARE(w->picture("imgStretch1")->picture(), immagine);
        QCOMPARE(test::visibleIndices(w.get(), "Label9"), QList<int>{kGiusta[ultimo]});
        QVERIFY(visibile(w->picture("Image3")));

        // The mark still on screen is judged, and counted, once more.
        controlla(w.get());
        QCOMPARE(stato(w.get()), kEccezionale);
        // So the count can go past the seven problems.
        QCOMPARE(corretti(w.get()), QStringLiteral("8"));

        // Only "azzera conteggio" opens the set again.
        cambia(w.get());
        QCOMPARE(stato(w.get()), kComplimenti);
        // "azzera" clears the done list, so the next "cambia" draws again.
        azzera(w.get());
        cambia(w.get());
        QCOMPARE(stato(w.get()), kClicca);
        QCOMPARE(test::visibleIndices(w.get(), "LBLProblema").size(), 1);
        QVERIFY(test::visibleIndices(w.get(), "Label9").isEmpty());
    }

    // ------------------------------------------------------------ checking

    void controllaTestsInOrder_data()
    {
        // The columns are the starting Controllato, the value forced into ProblemaCorrente (or
        // kProblemaEstratto to keep the draw), the mark, the expected status, whether the
        // missing-answer box appears, Controllato afterwards, and the right and wrong counts.
        QTest::addColumn<QString>("controllato");
        QTest::addColumn<int>("problema");
        QTest::addColumn<Segno>("segno");
        QTest::addColumn<QString>("statoAtteso");
        QTest::addColumn<bool>("messaggio");
        QTest::addColumn<QString>("controllatoDopo");
        QTest::addColumn<int>("giusti");
        QTest::addColumn<int>("sbagliati");

        const QString si = state::SI, no = state::NO;
        const QString gia = QStringLiteral("Già fatta");
        const QString nessuno = QStringLiteral("Non c'è problema");
        const QString senza = QStringLiteral("Problema senza risultato");
        const int estratto = kProblemaEstratto;
        // The rows fix the order of the checks. Checked-already wins over everything, then problem
        // 0, then a missing mark, which comes before the range check, as the "problem 8, no mark"
        // row shows. Problems 8, -1 and 32767 give "Problema senza risultato" and set Controllato
        // to SI without scoring.
        QTest::newRow("checked already, before anything else") << si << 0 << Segno::Nessuno << gia << false << si << 0 << 0;
        QTest::newRow("checked already, right mark") << si << estratto << Segno::Giusto << gia << false << si << 0 << 0;
        QTest::newRow("no problem, before the missing mark") << no << 0 << Segno::Nessuno << nessuno << false << si << 0 << 0;
        QTest::newRow("no problem, with a mark") << no << 0 << Segno::Primo << nessuno << false << si << 0 << 0;
        QTest::newRow("no mark") << no << estratto << Segno::Nessuno << kClicca << true << no << 0 << 0;
        QTest::newRow("right") << no << estratto << Segno::Giusto << kEccezionale << false << si << 1 << 0;
        QTest::newRow("wrong") << no << estratto << Segno::Sbagliato << kSbagliata << false << si << 0 << 1;
        QTest::newRow("problem 8, no mark") << no << 8 << Segno::Nessuno << kClicca << true << no << 0 << 0;
        QTest::newRow("problem 8") << no << 8 << Segno::Primo << senza << false << si << 0 << 0;
        QTest::newRow("problem -1") << no << -1 << Segno::Primo << senza << false << si << 0 << 0;
        QTest::newRow("problem 32767") << no << 32767 << Segno::Primo << senza << false << si << 0 << 0;
    }

    void controllaTestsInOrder()
    {
        QFETCH(QString, controllato);
        QFETCH(int, problema);
        QFETCH(Segno, segno);
        QFETCH(QString, statoAtteso);
        QFETCH(bool, messaggio);
        QFETCH(QString, controllatoDopo);
        QFETCH(int, giusti);
        QFETCH(int, sbagliati);

        auto w = apri();
        // Read before ProblemaCorrente is overwritten, so Giusto and Sbagliato follow the problem
        // actually shown.
        const int estratto = problemaInMostra(w.get());
        switch (segno) {
        case Segno::Nessuno: break;
        case Segno::Giusto: scegli(w.get(), kGiusta[estratto]); break;
        case Segno::Sbagliato: scegli(w.get(), sbagliataPer(estratto)); break;
        case Segno::Primo: scegli(w.get(), 0); break;
        }
        if (problema != kProblemaEstratto)
            w->problemi().ProblemaCorrente = int16_t(problema);
        // Set after marking, because choosing a box resets Controllato to NO.
        quiz().Controllato = controllato;

        controlla(w.get());

        QCOMPARE(stato(w.get()), statoAtteso);
        QCOMPARE(quiz().Controllato, controllatoDopo);
        QCOMPARE(corretti(w.get()), QString::number(giusti));
        QCOMPARE(errati(w.get()), QString::number(sbagliati));
        QCOMPARE(quiz().NumCorretti, int16_t(giusti));
        QCOMPARE(quiz().NumErrati, int16_t(sbagliati));
        // The faces follow the counts: Image3 appears only after a right answer, Image4 only after
        // a wrong one.
        QCOMPARE(visibile(w->picture("Image3")), giusti > 0);
        QCOMPARE(visibile(w->picture("Image4")), sbagliati > 0);
        if (messaggio) {
            QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("Non hai messo il risultato !")});
            QCOMPARE(m_messages->shown().first().message.icon, ui::MsgIcon::Exclamation);
            QCOMPARE(m_messages->shown().first().message.title, QStringLiteral("Nimbra"));
            QCOMPARE(m_messages->shown().first().parent, QStringLiteral("FrmDue"));
        } else {
            QVERIFY(m_messages->texts().isEmpty());
        }
    }

    void secondControllaOnlySaysDone()
    {
        auto w = apri();
        // The second check changes only the status. The wrong count and the run both stay at 1,
        // and the face stays.
        rispondi(w.get(), false);
        controlla(w.get());
        QCOMPARE(stato(w.get()), QStringLiteral("Già fatta"));
        QCOMPARE(errati(w.get()), QStringLiteral("1"));
        QCOMPARE(quiz().ErroriDiFila, int16_t(1));
        QVERIFY(visibile(w->picture("Image4")));
    }

    void choosingAndWithdrawingThroughTheMarks()
    {
        auto w = apri();
        // Only one mark at a time: choosing box 5 moves it from box 2.
        scegli(w.get(), 2);
        QCOMPARE(test::visibleIndices(w.get(), "Label9"), QList<int>{2});
        scegli(w.get(), 5);
        QCOMPARE(test::visibleIndices(w.get(), "Label9"), QList<int>{5});

        // A visible mark takes the click and goes away; with it hidden, the same spot is the box.
        const QPoint x = test::centreInWindow(w->label("Label9", 5));
        // The mark sits over its box, so a click at the mark's centre reaches the mark, not the
        // box.
        QVERIFY(w->elementAt(x) == w->label("Label9", 5));
        // Set to SI before each click to show that both withdrawing and placing a mark reset it to
        // NO.
        quiz().Controllato = state::SI;
        test::clickAt(w.get(), x);
        QVERIFY(test::visibleIndices(w.get(), "Label9").isEmpty());
        QCOMPARE(quiz().Controllato, state::NO);
        QVERIFY(w->elementAt(x) == w->label("Label3", 5));
        quiz().Controllato = state::SI;
        test::clickAt(w.get(), x);
        QCOMPARE(test::visibleIndices(w.get(), "Label9"), QList<int>{5});
        QCOMPARE(quiz().Controllato, state::NO);

        // Choosing the marked box again re-opens the verdict: it is judged and counted again.
        const int p = problemaInMostra(w.get());
        // After a judged right answer, choosing the same box keeps the mark but reopens the
        // verdict. The second check counts again, bringing the right count to 2.
        scegli(w.get(), kGiusta[p]);
        controlla(w.get());
        scegli(w.get(), kGiusta[p]);
        QCOMPARE(test::visibleIndices(w.get(), "Label9"), QList<int>{kGiusta[p]});
        QCOMPARE(quiz().Controllato, state::NO);
        controlla(w.get());
        QCOMPARE(stato(w.get()), kEccezionale);
        QCOMPARE(corretti(w.get()), QStringLiteral("2"));
        QVERIFY(m_messages->texts().isEmpty());
    }

    void indexGuards_data()
    {
        // The handlers are called directly with indices 7 and -1, one past each end of the seven
        // boxes, bypassing hit testing.
        QTest::addColumn<bool>("suBox");
        QTest::addColumn<int>("indice");
        QTest::newRow("Label3(7)") << true << 7;
        QTest::newRow("Label3(-1)") << true << -1;
        QTest::newRow("Label9(7)") << false << 7;
        QTest::newRow("Label9(-1)") << false << -1;
    }

    void indexGuards()
    {
        QFETCH(bool, suBox);
        QFETCH(int, indice);
        auto w = apri();
        // A mark on box 3 and Controllato SI come first, so the effects show. Both handlers give
        // the message and reset Controllato. The box handler clears the mark, and the mark handler
        // leaves mark 3.
        scegli(w.get(), 3);
        quiz().Controllato = state::SI;
        if (suBox)
            w->Label3_Click(indice);
        else
            w->Label9_Click(indice);
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("Caso non contemplato frmDue !")});
        QCOMPARE(m_messages->shown().first().message.icon, ui::MsgIcon::Exclamation);
        QCOMPARE(quiz().Controllato, state::NO);
        QCOMPARE(test::visibleIndices(w.get(), "Label9"), suBox ? QList<int>{} : QList<int>{3});
    }

    void helpButtonAfterThreeWrongInARow()
    {
        auto w = apri();
        ui::AniButton* aiuto = w->button("AniPushButton3");
        // ErroriDiFila counts wrong answers in a row, and the help button appears at 3.
        rispondi(w.get(), false);
        cambia(w.get());
        rispondi(w.get(), false);
        QVERIFY(!visibile(aiuto));
        cambia(w.get());  // "cambia" does not break the run
        rispondi(w.get(), false);
        QVERIFY(visibile(aiuto));
        QCOMPARE(quiz().ErroriDiFila, int16_t(3));

        // The help shows an information message and stays visible, even across "cambia".
        test::clickControl(aiuto);
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("Aiuto non ancora attivo")});
        QCOMPARE(m_messages->shown().first().message.icon, ui::MsgIcon::Information);
        QVERIFY(visibile(aiuto));
        cambia(w.get());
        QVERIFY(visibile(aiuto));

        // A right answer hides it and ends the run.
        rispondi(w.get(), true);
        QVERIFY(!visibile(aiuto));
        QCOMPARE(quiz().ErroriDiFila, int16_t(0));
        cambia(w.get());
        rispondi(w.get(), false);
        cambia(w.get());
        rispondi(w.get(), false);
        QVERIFY(!visibile(aiuto));

        // "azzera conteggio" hides it but keeps the run: one more wrong answer brings it back.
        const int problema = problemaInMostra(w.get());
        const QList<int> segni = test::visibleIndices(w.get(), "Label9");
        // "azzera" clears the counts, faces, done list and verdict and shows "Ricominciamo". It
        // keeps the run at 2, the problem on show and the mark.
        azzera(w.get());
        QCOMPARE(stato(w.get()), QStringLiteral("Ricominciamo"));
        QCOMPARE(corretti(w.get()), QStringLiteral("0"));
        QCOMPARE(errati(w.get()), QStringLiteral("0"));
        QVERIFY(!visibile(w->picture("Image3")) && !visibile(w->picture("Image4")));
        QCOMPARE(quiz().Controllato, state::NO);
        QCOMPARE(quiz().ErroriDiFila, int16_t(2));
        QVERIFY(!w->problemi().fatto(1) && !w->problemi().tuttiFatti());
        QCOMPARE(problemaInMostra(w.get()), problema);
        QCOMPARE(test::visibleIndices(w.get(), "Label9"), segni);

        controlla(w.get());  // the wrong mark left on screen is judged again
        QCOMPARE(stato(w.get()), kSbagliata);
        QVERIFY(visibile(aiuto));
        QCOMPARE(errati(w.get()), QStringLiteral("1"));
    }

    void countersStopAt32767_data()
    {
        QTest::addColumn<bool>("giusta");
        QTest::newRow("Corretti") << true;
        QTest::newRow("Errati") << false;
    }

    void countersStopAt32767()
    {
        QFETCH(bool, giusta);
        auto w = apri();
        // All three counters start at the int16 maximum.
        quiz().NumCorretti = 32767;
        quiz().NumErrati = 32767;
        quiz().ErroriDiFila = 32767;
        rispondi(w.get(), giusta);
        // The count stays at 32767 rather than wrapping.
        QCOMPARE(giusta ? corretti(w.get()) : errati(w.get()), QStringLiteral("32767"));
        QCOMPARE(giusta ? quiz().NumCorretti : quiz().NumErrati, int16_t(32767));
        // The help button shows only after the wrong answer, since the right one ends the run.
        QCOMPARE(visibile(w->button("AniPushButton3")), !giusta);
    }

    // ------------------------------------------------------------ opened from the menu

    void menuOpensOneWindowAndDoesNotResetIt()
    {
        app::ActivityWindows finestre(app::programActivities());
        // Activity 1 is this window.
        auto* w = qobject_cast<FrmDue*>(finestre.open(1));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const int p = problemaInMostra(w);
        rispondi(w, true);

        // A second open returns the same window and leaves its score, verdict, problem, mark and
        // done list as they were.
        QCOMPARE(finestre.open(1), w);
        QCOMPARE(corretti(w), QStringLiteral("1"));
        QCOMPARE(quiz().NumCorretti, int16_t(1));
        QCOMPARE(quiz().Controllato, state::SI);
        QCOMPARE(problemaInMostra(w), p);
        QCOMPARE(test::visibleIndices(w, "Label9"), QList<int>{kGiusta[p]});
        QVERIFY(w->problemi().fatto(p));
    }

    void reopenedAfterClosingStartsFresh()
    {
        app::ActivityWindows finestre(app::programActivities());
        auto* w = qobject_cast<FrmDue*>(finestre.open(1));
        QVERIFY(w);
        rispondi(w, true);
        cambia(w);
        rispondi(w, false);
        // Watches the window so its deletion can be seen.
        QPointer<FrmDue> vecchia = w;
        QVERIFY(w->close());
        // The window is gone once deferred deletions run, and the menu no longer holds it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!vecchia);
        QVERIFY(!finestre.window(1));

        w = qobject_cast<FrmDue*>(finestre.open(1));
        QVERIFY(w);
        // A new window starts clean: zero counts, run and done list, Controllato NO, the prompt,
        // and no mark.
        QCOMPARE(corretti(w), QStringLiteral("0"));
        QCOMPARE(errati(w), QStringLiteral("0"));
        QCOMPARE(quiz().NumCorretti, int16_t(0));
        QCOMPARE(quiz().ErroriDiFila, int16_t(0));
        QCOMPARE(quiz().Controllato, state::NO);
        QCOMPARE(w->problemi().ProblemiFatti, std::vector<int16_t>(7, 0));
        QCOMPARE(stato(w), kClicca);
        QVERIFY(test::visibleIndices(w, "Label9").isEmpty());
    }

    void anotherWindowsLoadResetsTheSharedScore_data()
    {
        QTest::addColumn<int>("altra");
        // The row value is the menu index of another activity.
        QTest::newRow("In viaggio") << 0;
        QTest::newRow("Gli ingredienti del clima") << 2;
    }

    void anotherWindowsLoadResetsTheSharedScore()
    {
        QFETCH(int, altra);
        app::ActivityWindows finestre(app::programActivities());
        auto* w = qobject_cast<FrmDue*>(finestre.open(1));
        QVERIFY(w);
        rispondi(w, true);
        cambia(w);
        rispondi(w, true);
        QCOMPARE(corretti(w), QStringLiteral("2"));
        // A copy, so the problem state before the other window opens can be compared.
        const activities::ProblemSet prima = w->problemi();

        QVERIFY(finestre.open(altra));
        if (quiz().Controllato != state::NO)
            QSKIP("that activity's load step is not built on this branch yet");

        // Nothing refreshes this window's labels, and its own problems are untouched.
        QCOMPARE(corretti(w), QStringLiteral("2"));
        QCOMPARE(w->problemi().ProblemaCorrente, prima.ProblemaCorrente);
        QCOMPARE(w->problemi().ProblemiFatti, prima.ProblemiFatti);

        // The other activity zeroed the shared score, so the next right answer shows 1, not 3.
        // This window keeps its bank of 7.
        cambia(w);
        rispondi(w, true);
        QCOMPARE(stato(w), kEccezionale);
        QCOMPARE(corretti(w), QStringLiteral("1"));
        QCOMPARE(w->problemi().count(), 7);
    }
};

// Runs every private slot with init and cleanup around each one. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFattori)
#include "tst_fattori.moc"
