/*
 * Tests the "In viaggio" quiz window (FrmUno) through its real widgets. Each test slot opens a
 * fresh window with openFrmUno, drives it with simulated clicks, key presses and screen grabs from
 * the test driver, then checks captions, visibility, stacking order and the shared quiz state.
 * init restarts the random sequence before every slot, so the first question drawn is predictable.
 * showQuestion forces a chosen question by marking the other one done and pressing "cambia".
 * FakeMessages records any message boxes so a test can assert which ones appeared. The last group
 * opens the window next to "Fattori climatici" through ActivityWindows to check that the two share
 * only the score.
 */
#include "activities/inviaggio/frmuno.h"
#include "app/activitywindows.h"
#include "state/quizstate.h"
#include "state/random.h"
#include "ui/twips.h"

#include "support/driver.h"
#include "support/fakemessages.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>

using nimbra::inviaggio::FrmUno;
using nimbra::test::FakeMessages;
namespace state = nimbra::state;
namespace ui = nimbra::ui;
namespace test = nimbra::test;

namespace {

// Status caption expected after a right answer to question 1. The \r separators make it three
// lines on screen, which threeLineVerdictShowsAsThreeLines checks.
const QString kEccezionale1 =
    QStringLiteral("Eccezionale !!!\rIl clima è un insieme di fattori:\rTemperatura, precipitazioni e venti");
// Verdict for a right answer to question 2. twoActivitiesJudgeTheirOwnProblems also expects it
// from the "Fattori climatici" window.
const QString kEccezionale = QStringLiteral("Eccezionale !!!");
const QString kControllaBene = QStringLiteral("Controlla bene!!!");
const QString kClicca = QStringLiteral("Clicca sulla risposta giusta --->");
// Status caption expected when "cambia" is pressed after both questions are done (see
// endOfTheSet).
const QString kComplimenti = QStringLiteral("Complimenti li hai fatti tutti");

// Names of the garment shape arrays. dressingFollowsTheQuestion expects every element shown for
// question 2 and only "Cappello" shown for question 1.
const char* const kGarments[] = {"Cappello", "Berretto", "Sciarpa", "Giacca", "Guanto", "Stivale", "Ombrello"};

// Boxes that make up the right answer: question 1 needs exactly boxes 1, 4 and 7. Any other number
// is treated as question 2, which needs box 3 alone. These match the rows of answerKey.
QList<int> rightSet(int question)
{
    return question == 1 ? QList<int>{1, 4, 7} : QList<int>{3};
}

std::unique_ptr<FrmUno> openFrmUno()
{
    // createFrmUno returns a base pointer that is cast to FrmUno. The unique_ptr owns the window,
    // so it is destroyed when each slot ends and no state carries over through the widget.
    std::unique_ptr<FrmUno> form(static_cast<FrmUno*>(nimbra::inviaggio::createFrmUno()));
    form->show();
    // A failed exposure only logs a warning. The test then goes on and will usually fail later on
    // clicks or grabs.
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("FrmUno was not exposed");
    return form;
}

QString status(const ui::Form& form)
{
    // Label4 is the status line that every verdict and prompt is written to.
    return form.label("Label4")->caption();
}

QList<int> marks(ui::Form& form)
{
    // Indices of the Label9 "X" marks now visible. answerKey compares the result with a sorted
    // list, so the tests rely on it coming back in ascending order.
    return test::visibleIndices(&form, "Label9");
}

// A click on box k, in its middle, where no mark lies.
void clickBox(ui::Form& form, int k)
{
    test::clickAt(&form, test::centreInWindow(form.label("Label3", k)));
}

// A click on the right end of box k, where its mark lies when it is shown.
void clickRightEnd(ui::Form& form, int k)
{
    // The click uses the mark's horizontal centre and the box's vertical centre. The mark reaches
    // 240 twips above the box, so this point lies inside both. windowIsBuiltFromItsTables checks
    // that the point falls within the box.
    const ui::Label* box = form.label("Label3", k);
    const ui::Label* mark = form.label("Label9", k);
    const QPoint boxCentre = box->mapTo(&form, box->rect().center());
    test::clickAt(&form, QPoint(mark->geometry().center().x(), boxCentre.y()));
}

void pressControlla(ui::Form& form)
{
    // AniPushButton1 is the "controlla" button that judges the marks.
    test::clickControl(form.button("AniPushButton1"));
}

void pressCambia(ui::Form& form)
{
    // AniPushButton2 is "cambia", which draws the next question.
    test::clickControl(form.button("AniPushButton2"));
}

void pressAzzera(ui::Form& form)
{
    // AniPushButton5 is "azzera conteggio" (its caption is checked in windowIsBuiltFromItsTables).
    test::clickControl(form.button("AniPushButton5"));
}

// Brings question q on show the way the window does it: with the other question done,
// "cambia" keeps drawing until q comes up. The done marks are then cleared again.
void showQuestion(FrmUno& form, int q)
{
    // Does nothing when q is already on show. Otherwise the other question is marked done, so the
    // draw behind "cambia" can only land on q. For example, for q = 1, question 2 is marked done.
    // problemi().azzera() then clears the done marks so the test starts with neither question
    // done.
    if (form.problemi().ProblemaCorrente != q) {
        form.problemi().segnaFatto(q == 1 ? 2 : 1);
        pressCambia(form);
        form.problemi().azzera();
    }
    // A failing QCOMPARE inside this helper returns only from the helper. The calling slot keeps
    // running after the failure is recorded.
    QCOMPARE(form.problemi().ProblemaCorrente, int16_t(q));
}

void markBoxes(ui::Form& form, const QList<int>& boxes)
{
    // Clicking the middle of an already marked box keeps its mark (see markingAndUnmarking), so a
    // repeated index in the list adds nothing.
    for (int k : boxes)
        clickBox(form, k);
}

bool visible(const QObject* w)
{
    // A null pointer counts as hidden, so a control missing from the form reads as not visible.
    return w && !test::isHidden(w);
}

// Whether any pixel of the twips rectangle has exactly the given colour.
bool regionHasColour(const QImage& image, QRect twipsRect, QRgb colour)
{
    // The grabbed image is in device pixels, so the twips rectangle goes to logical pixels through
    // rectFromTwips and is then scaled by the device pixel ratio. For example, a 10×10 logical
    // rectangle at ratio 2 becomes 20×20. Only the RGB bits are compared, with alpha masked off on
    // both sides.
    const qreal dpr = image.devicePixelRatio();
    const QRect r = ui::rectFromTwips(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height());
    const QRect device(qRound(r.x() * dpr), qRound(r.y() * dpr), qRound(r.width() * dpr), qRound(r.height() * dpr));
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                return true;
    return false;
}

int zOrder(const ui::Form& form, const QString& name)
{
    // The index among the form's direct children stands for stacking order. Qt paints later
    // siblings on top, so a larger index is drawn above. A missing control gives -1.
    QObject* w = form.control(name);
    return w ? int(form.children().indexOf(w)) : -1;
}

} // namespace

// Each private slot is one QTest test function. A slot ending in _data supplies the rows for the
// slot of the same name, and each row runs with a fresh window.
class TestInViaggio : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before every test function and every data row. Restarting the random source
    // here makes the first draw of each new window the same, which
    // firstQuestionAfterRestartIsQuestion2 pins down as question 2.
    void init() { state::riavviaCasualePerTest(); }

    // ---------------------------------------------------------------- the screen

    void windowIsBuiltFromItsTables()
    {
        // Declared before the window, so any message box raised while the window is built is
        // recorded. The check at the end of the slot expects none.
        FakeMessages fake;
        auto form = openFrmUno();
        QCOMPARE(form->windowTitle(), QStringLiteral("In Viaggio"));
        QCOMPARE(form->size(), QSize(715, 498));
        QVERIFY(!form->windowIcon().isNull());
        QCOMPARE(int(form->paper().size()), 59);

        // The figure: Shape3 has no elements 9 and 10; garments in their own arrays.
        QCOMPARE(form->array<ui::Shape>("Shape3").size(), 11);
        // shape() returns null for an index the array lacks. Elements 9 and 10 are absent even
        // though the array reports 11 elements.
        QVERIFY(!form->shape("Shape3", 9) && !form->shape("Shape3", 10));
        const std::pair<const char*, int> sizes[] = {{"Shape2", 4}, {"Shape4", 3}, {"Shape5", 5}, {"Cappello", 2},
                                                     {"Berretto", 3}, {"Sciarpa", 2}, {"Giacca", 6},
                                                     {"Guanto", 4}, {"Stivale", 4}, {"Ombrello", 6}};
        for (const auto& [name, count] : sizes)
            QVERIFY2(form->array<ui::Shape>(name).size() == count, name);
        // Borders are 3 pixels but the umbrella's.
        for (const char* name : {"Shape2", "Shape3", "Shape4", "Shape5", "Cappello", "Berretto", "Sciarpa", "Giacca",
                                 "Guanto", "Stivale", "Ombrello"})
            form->array<ui::Shape>(name).forEach([&](int, ui::Shape* s) {
                // A failing QCOMPARE here returns only from the lambda, so forEach goes on and
                // later shapes can report failures of their own.
                QCOMPARE(s->borderWidth(), QByteArray(name) == "Ombrello" ? 1 : 3);
            });
        QCOMPARE(form->shape("Shape5", 1)->fill(), ui::Fill::Opaque);
        QCOMPARE(form->shape("Giacca", 0)->fill(), ui::Fill::Vertical);
        QCOMPARE(form->shape("Giacca", 1)->fill(), ui::Fill::Horizontal);
        QCOMPARE(form->shape("Berretto", 2)->fill(), ui::Fill::CrossHatch);
        QCOMPARE(form->shape("Shape2", 0)->kind(), ui::ShapeKind::Circle);
        QCOMPARE(form->shape("Shape4", 0)->fill(), ui::Fill::White);

        // Each mark lies over the right end of its box and reaches 240 twips above it;
        // the marks of boxes 0 and 4 are taller.
        for (int k = 0; k < 9; ++k) {
            const QRect box = form->label("Label3", k)->geometry();
            const QRect mark = form->label("Label9", k)->geometry();
            // This is the point clickRightEnd uses. It must fall inside the box for clicks at a
            // box's right end to reach either the box or its mark.
            QVERIFY(box.contains(QPoint(mark.center().x(), box.center().y())));
            // ui::px converts twips to pixels, so the mark's top sits 240 twips above the box's
            // top.
            QCOMPARE(mark.top(), box.top() - ui::px(240));
            QCOMPARE(mark.height(), ui::px((k == 0 || k == 4) ? 975 : 855));
            QCOMPARE(form->label("Label9", k)->caption(), QStringLiteral("X"));
        }

        QCOMPARE(form->label("Label1", 0)->caption(), QStringLiteral("In viaggio"));
        QCOMPARE(form->label("Label6")->caption(), QStringLiteral("Corretti"));
        QCOMPARE(form->label("Label5")->caption(), QStringLiteral("Errati"));
        QCOMPARE(form->button("AniPushButton5")->text(), QStringLiteral("azzera conteggio"));
        QCOMPARE(form->button("AniPushButton3")->text(), QStringLiteral("hai bisogno d'aiuto ?"));
        QVERIFY(fake.shown().isEmpty());
    }

    void keyboardStartsOnCambiaAndSkipsTheHiddenHelp()
    {
        auto form = openFrmUno();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        ui::AniButton* cambia = form->button("AniPushButton2");
        // Focus is expected to start on "cambia". Tab then runs cambia → azzera → controlla →
        // AniPushButton4 → box 0. The help button AniPushButton3 starts hidden, so Tab never lands
        // on it.
        QCOMPARE(QApplication::focusWidget(), cambia);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->button("AniPushButton5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->button("AniPushButton1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->button("AniPushButton4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(test::focusName(), QStringLiteral("Label3(0)"));
    }

    void drawingOrder_data()
    {
        // Names use the form "Array(index)" for array elements and a bare name for single
        // controls, the form zOrder passes to control().
        QTest::addColumn<QString>("below");
        QTest::addColumn<QString>("above");
        QTest::newRow("woolly hat band over the cap") << "Cappello(0)" << "Berretto(0)";
        QTest::newRow("hat band over hat crown") << "Berretto(1)" << "Berretto(0)";
        QTest::newRow("pompom over hat band") << "Berretto(0)" << "Berretto(2)";
        QTest::newRow("sleeve over arm") << "Shape3(6)" << "Giacca(2)";
        QTest::newRow("cuff over forearm") << "Shape3(7)" << "Giacca(5)";
        QTest::newRow("jacket over braces") << "Shape3(12)" << "Giacca(0)";
        QTest::newRow("braces over body") << "Shape2(1)" << "Shape3(11)";
        QTest::newRow("hand over forearm") << "Shape3(8)" << "Shape2(3)";
        QTest::newRow("glove over hand") << "Shape2(3)" << "Guanto(2)";
        QTest::newRow("raised glove over hand") << "Shape2(2)" << "Guanto(0)";
        QTest::newRow("boot over shoe") << "Shape3(3)" << "Stivale(0)";
        QTest::newRow("scarf end under scarf") << "Sciarpa(1)" << "Sciarpa(0)";
        QTest::newRow("scarf over jacket") << "Giacca(0)" << "Sciarpa(1)";
        QTest::newRow("umbrella over jacket") << "Giacca(5)" << "Ombrello(0)";
        QTest::newRow("question over bubble") << "Shape4(0)" << "LBLProblema(0)";
        QTest::newRow("question over pencil") << "Image1(99)" << "LBLProblema(1)";
        QTest::newRow("smile over status line") << "Label4" << "Image3";
        QTest::newRow("frown over status line") << "Label4" << "Image4";
        QTest::newRow("lower mark over box 3") << "Label9(2)" << "Label3(3)";
        // Each mark must sit above its own box in the stacking so that a click on a visible mark
        // reaches the mark rather than the box.
        for (int k = 0; k < 9; ++k)
            QTest::addRow("mark %d over its box", k) << QStringLiteral("Label3(%1)").arg(k)
                                                     << QStringLiteral("Label9(%1)").arg(k);
        // The button must come after the last umbrella element, the last shape listed here.
        QTest::newRow("buttons over everything") << "Ombrello(5)" << "AniPushButton5";
    }

    void drawingOrder()
    {
        QFETCH(QString, below);
        QFETCH(QString, above);
        auto form = openFrmUno();
        const int lower = zOrder(*form, below);
        const int upper = zOrder(*form, above);
        QVERIFY2(lower >= 0 && upper >= 0, "control missing");
        // A strictly smaller child index means the "below" control is painted first and can be
        // covered by "above".
        QVERIFY(lower < upper);
    }

    // What the child sees: the garments cover the limbs, the woolly hat the cap, the
    // umbrella stands to the right under the raised hand.
    void figureAsDrawn_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<QRect>("region");  // twips
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("present");
        // Colours must match exactly in RGB. Antialiased edge pixels of another shade do not
        // count.
        const QRgb red = qRgb(255, 0, 0), magenta = qRgb(255, 0, 255), pink = qRgb(255, 128, 255);
        const QRgb navy = qRgb(0, 0, 192), brown = qRgb(128, 64, 64), blue = qRgb(0, 0, 255);
        // Rectangles are x, y, width and height in twips, in form coordinates, converted by
        // regionHasColour.
        const QRect pompom(1560, 1080, 255, 255), crown(1500, 1500, 400, 270), band(1320, 1880, 730, 340);
        const QRect upperArm(400, 3300, 400, 260), raisedHand(3050, 2500, 270, 300), shoe(1850, 5200, 500, 180);
        const QRect umbrella(2700, 4000, 500, 400);
        // A row with present false passes only when no pixel of the region has the colour, because
        // the shape is either not drawn or fully covered.
        QTest::newRow("q1 no pompom") << 1 << pompom << navy << false;
        QTest::newRow("q2 pompom") << 2 << pompom << navy << true;
        QTest::newRow("q1 no hat crown") << 1 << crown << red << false;
        QTest::newRow("q2 hat crown") << 2 << crown << red << true;
        QTest::newRow("q2 hat band hides its crown") << 2 << band << red << false;
        QTest::newRow("q2 hat band") << 2 << band << blue << true;
        QTest::newRow("q1 bare arm") << 1 << upperArm << magenta << true;
        QTest::newRow("q2 sleeve over arm") << 2 << upperArm << magenta << false;
        QTest::newRow("q1 bare raised hand") << 1 << raisedHand << pink << true;
        QTest::newRow("q2 glove over raised hand") << 2 << raisedHand << pink << false;
        QTest::newRow("q1 shoe") << 1 << shoe << brown << true;
        QTest::newRow("q2 boot over shoe") << 2 << shoe << brown << false;
        QTest::newRow("q1 no umbrella") << 1 << umbrella << red << false;
        QTest::newRow("q2 umbrella under the hand") << 2 << umbrella << red << true;
    }

    void figureAsDrawn()
    {
        QFETCH(int, question);
        QFETCH(QRect, region);
        QFETCH(QRgb, colour);
        QFETCH(bool, present);
        auto form = openFrmUno();
        // The garments shown depend on the question, so it must be on show before the grab.
        showQuestion(*form, question);
        // grab renders the form with all its children into a pixmap. toImage gives per-pixel
        // access at the pixmap's device pixel ratio.
        const QImage image = form->grab().toImage();
        QCOMPARE(regionHasColour(image, region, colour), present);
    }

    // ---------------------------------------------------------------- questions and draw

    void firstQuestionAfterRestartIsQuestion2()
    {
        // Whatever another activity left behind, the load step starts afresh.
        state::quiz() = {7, 8, 9, 10, 11, state::SI};
        // The quiz state was filled with nonzero counters and SI just above. The checks that
        // follow expect opening the window to bring the counters back to zero and Controllato to
        // NO.
        auto form = openFrmUno();
        // 2 * 0.7055 + 1 = 2.41: question 2, after exactly one draw.
        QCOMPARE(form->problemi().NumeroEstratto, int16_t(2));
        QCOMPARE(form->problemi().ProblemaCorrente, int16_t(2));
        // The next random value after the window's own draw. Matching it confirms the window took
        // exactly one number from the sequence.
        QCOMPARE(state::Rnd(), 0.5334240198135376);
        // LBLProblema element indices are the question number minus one, so element 1 is question
        // 2.
        QCOMPARE(test::visibleIndices(form.get(), "LBLProblema"), QList<int>{1});
        QCOMPARE(test::visibleIndices(form.get(), "Label3"), (QList<int>{0, 1, 2, 3}));
        const QStringList texts{"Caldo secco", "Torrido", "Polare", "Freddo e umido"};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(form->label("Label3", k)->caption(), texts[k]);
        // ProblemiFatti holds one entry per question, with 0 meaning not done yet.
        QCOMPARE(form->problemi().ProblemiFatti, (std::vector<int16_t>{0, 0}));
        QCOMPARE(status(*form), kClicca);
        QCOMPARE(marks(*form), QList<int>{});
        QVERIFY(!visible(form->picture("Image3")) && !visible(form->picture("Image4")));
        QVERIFY(!visible(form->button("AniPushButton3")));
        QCOMPARE(form->label("Label7", 0)->caption(), QStringLiteral("0"));
        QCOMPARE(form->label("Label7", 1)->caption(), QStringLiteral("0"));
        const state::QuizState& q = state::quiz();
        QCOMPARE(q.NumCorretti + q.NumErrati + q.NumGiustiParziali + q.NumErratiParziali + q.ErroriDiFila, 0);
        QCOMPARE(q.Controllato, state::NO);
    }

    void question1ShowsNineBoxes()
    {
        auto form = openFrmUno();
        showQuestion(*form, 1);
        QCOMPARE(test::visibleIndices(form.get(), "LBLProblema"), QList<int>{0});
        const QStringList texts{"Numero Abitanti",      "Temperatura",        "Traffico",
                                "Storia del paese",     "Precipitazioni",     "Programmi televisivi",
                                "Mezzi di trasporto",   "Venti",              "Cibi più diffusi"};
        QCOMPARE(test::visibleIndices(form.get(), "Label3"), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        for (int k = 0; k < 9; ++k)
            QCOMPARE(form->label("Label3", k)->caption(), texts[k]);
    }

    void question2HidesTheLowerBoxesAndTheirClicks()
    {
        auto form = openFrmUno();
        showQuestion(*form, 1);
        // Boxes 5 and 8 belong only to question 1 and are hidden under question 2.
        markBoxes(*form, {5, 8});
        showQuestion(*form, 2);
        QCOMPARE(marks(*form), QList<int>{});  // cleared with the old question
        // Boxes 4 to 8 are hidden in question 2, so clicks at both the middle and the right end of
        // each must leave no mark.
        for (int k = 4; k < 9; ++k) {
            clickBox(*form, k);
            clickRightEnd(*form, k);
        }
        QCOMPARE(marks(*form), QList<int>{});
    }

    void dressingFollowsTheQuestion()
    {
        auto form = openFrmUno();
        // The sequence changes the question in both directions, twice, so dressing and undressing
        // are each checked more than once.
        for (int q : {2, 1, 2, 1}) {
            showQuestion(*form, q);
            for (const char* garment : kGarments) {
                // Question 1 shows only the cap. Question 2 shows every garment.
                const bool worn = q == 2 || QByteArray(garment) == "Cappello";
                const int all = form->array<ui::Shape>(garment).size();
                QVERIFY2(test::visibleIndices(form.get(), garment).size() == (worn ? all : 0), garment);
            }
        }
    }

    void cambiaReplacesTheQuestionAnsweredOrNot()
    {
        auto form = openFrmUno();
        // After init the first question is 2, whose right answer is box 3 alone, so boxes 0 and 3
        // make a wrong answer and Image4 appears.
        markBoxes(*form, {0, 3});
        pressControlla(*form);
        QVERIFY(visible(form->picture("Image4")));
        pressCambia(*form);
        // Wrong answers stay in the draw; marks, face and status are cleared all the same.
        QCOMPARE(state::quiz().Controllato, state::NO);
        QCOMPARE(marks(*form), QList<int>{});
        QVERIFY(!visible(form->picture("Image4")));
        QCOMPARE(status(*form), kClicca);
        // Label7 element 1 is the wrong-answer counter and element 0 the right-answer counter. The
        // wrong answer is still counted after "cambia".
        QCOMPARE(form->label("Label7", 1)->caption(), QStringLiteral("1"));
        QCOMPARE(test::visibleIndices(form.get(), "LBLProblema").size(), 1);
    }

    void endOfTheSet()
    {
        FakeMessages fake;
        auto form = openFrmUno();
        const int first = form->problemi().ProblemaCorrente;
        // The two question numbers add up to 3, so first 2 gives second 1 and the reverse.
        const int second = 3 - first;
        markBoxes(*form, rightSet(first));
        pressControlla(*form);
        // With one question done every "cambia" brings the other one.
        for (int i = 0; i < 5; ++i) {
            pressCambia(*form);
            QCOMPARE(form->problemi().ProblemaCorrente, int16_t(second));
        }
        markBoxes(*form, rightSet(second));
        pressControlla(*form);
        QCOMPARE(form->problemi().ProblemiFatti, (std::vector<int16_t>{1, 1}));

        // With both questions done, "cambia" only writes kComplimenti and draws nothing.
        pressCambia(*form);
        QCOMPARE(status(*form), kComplimenti);
        // The last question stays on show with its marks and face.
        QCOMPARE(form->problemi().ProblemaCorrente, int16_t(second));
        QCOMPARE(marks(*form), rightSet(second));
        QVERIFY(visible(form->picture("Image3")));
        QCOMPARE(test::visibleIndices(form.get(), "LBLProblema"), QList<int>{second - 1});

        // "Controlla" judges those marks again and counts them again.
        pressControlla(*form);
        // Three right answers in all: the first question, the second question, and the second
        // again, judged a further time after kComplimenti.
        QCOMPARE(form->label("Label7", 0)->caption(), QStringLiteral("3"));

        // "azzera conteggio" clears the done marks but leaves the boxes marked. The next "cambia"
        // draws freely again, so either question may follow.
        pressAzzera(*form);
        QCOMPARE(status(*form), QStringLiteral("Ricominciamo"));
        QCOMPARE(form->problemi().ProblemiFatti, (std::vector<int16_t>{0, 0}));
        QCOMPARE(marks(*form), rightSet(second));
        pressCambia(*form);
        QCOMPARE(status(*form), kClicca);
        QVERIFY(form->problemi().ProblemaCorrente == 1 || form->problemi().ProblemaCorrente == 2);
        QVERIFY(fake.shown().isEmpty());
    }

    // ---------------------------------------------------------------- marking and checking

    void markingAndUnmarking()
    {
        auto form = openFrmUno();
        showQuestion(*form, 1);
        // Set to SI before each kind of click to show that every click that changes or touches a
        // mark puts Controllato back to NO.
        state::quiz().Controllato = state::SI;
        markBoxes(*form, {0, 2, 5, 8});
        QCOMPARE(marks(*form), (QList<int>{0, 2, 5, 8}));
        QCOMPARE(state::quiz().Controllato, state::NO);

        // A visible mark takes the click at the right end of its box and goes away.
        state::quiz().Controllato = state::SI;
        // The mark on box 2 is visible, so the click at the right end lands on the mark and
        // removes it.
        clickRightEnd(*form, 2);
        QCOMPARE(marks(*form), (QList<int>{0, 5, 8}));
        QCOMPARE(state::quiz().Controllato, state::NO);
        // Where the mark is hidden the same click reaches the box and marks it.
        clickRightEnd(*form, 3);
        clickRightEnd(*form, 2);
        QCOMPARE(marks(*form), (QList<int>{0, 2, 3, 5, 8}));
        // A marked box clicked outside its mark keeps the mark and reopens the verdict.
        state::quiz().Controllato = state::SI;
        clickBox(*form, 0);
        QCOMPARE(marks(*form), (QList<int>{0, 2, 3, 5, 8}));
        QCOMPARE(state::quiz().Controllato, state::NO);
        // Any number of marks: all nine.
        markBoxes(*form, {1, 4, 6, 7});
        // There is no limit on how many boxes can be marked at once.
        QCOMPARE(marks(*form).size(), 9);
    }

    void answerKey_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<bool>("right");
        // Only the exact set is right. One box too many or one too few counts as wrong.
        QTest::newRow("q1 1 4 7") << 1 << QList<int>{1, 4, 7} << true;
        QTest::newRow("q1 1 4 7 and 0") << 1 << QList<int>{1, 4, 7, 0} << false;
        QTest::newRow("q1 1 4 7 and 8") << 1 << QList<int>{1, 4, 7, 8} << false;
        QTest::newRow("q1 1 4") << 1 << QList<int>{1, 4} << false;
        QTest::newRow("q1 4 7") << 1 << QList<int>{4, 7} << false;
        QTest::newRow("q1 all nine") << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << false;
        QTest::newRow("q2 3") << 2 << QList<int>{3} << true;
        QTest::newRow("q2 3 and 2") << 2 << QList<int>{3, 2} << false;
        QTest::newRow("q2 0") << 2 << QList<int>{0} << false;
        QTest::newRow("q2 all four") << 2 << QList<int>{0, 1, 2, 3} << false;
    }

    void answerKey()
    {
        QFETCH(int, question);
        QFETCH(QList<int>, marked);
        QFETCH(bool, right);
        FakeMessages fake;
        auto form = openFrmUno();
        showQuestion(*form, question);
        markBoxes(*form, marked);
        pressControlla(*form);

        QVERIFY(fake.shown().isEmpty());
        QCOMPARE(state::quiz().Controllato, state::SI);
        QCOMPARE(visible(form->picture("Image3")), right);
        QCOMPARE(visible(form->picture("Image4")), !right);
        QCOMPARE(form->label("Label7", 0)->caption(), QString::number(right ? 1 : 0));
        QCOMPARE(form->label("Label7", 1)->caption(), QString::number(right ? 0 : 1));
        QCOMPARE(state::quiz().NumCorretti, int16_t(right ? 1 : 0));
        QCOMPARE(state::quiz().NumErrati, int16_t(right ? 0 : 1));
        // A question is marked done only by a right answer, and the other question is never
        // touched.
        QCOMPARE(form->problemi().fatto(question), right);
        QCOMPARE(form->problemi().fatto(3 - question), false);
        if (!right)
            QCOMPARE(status(*form), kControllaBene);
        else if (question == 1)
            QCOMPARE(status(*form), kEccezionale1);
        else
            QCOMPARE(status(*form), kEccezionale);
        // The verdict leaves the marks and the question on show.
        QCOMPARE(marks(*form), [&] { auto m = marked; std::sort(m.begin(), m.end()); return m; }());
        // Judging neither changes the question nor clears the marks.
        QCOMPARE(form->problemi().ProblemaCorrente, int16_t(question));
    }

    void threeLineVerdictShowsAsThreeLines()
    {
        auto form = openFrmUno();
        showQuestion(*form, 1);
        markBoxes(*form, rightSet(1));
        pressControlla(*form);
        const ui::Label* l = form->label("Label4");
        QCOMPARE(l->caption(), kEccezionale1);
        // The caption holds \r separators, while the text the label displays is expected to split
        // on \n into three lines.
        const QStringList lines = l->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        // Each line fits the status line's width and all three fit its height.
        const QFontMetrics fm(l->font());
        for (const QString& line : lines)
            QVERIFY2(fm.horizontalAdvance(line) <= l->width(), qPrintable(line));
        // lineSpacing includes the leading, so three lines of it must fit the label's height.
        QVERIFY(3 * fm.lineSpacing() <= l->height());
    }

    void controllaTestsInOrder_data()
    {
        QTest::addColumn<QString>("controllato");
        // -1 leaves question 1 on show. Any other value is written into ProblemaCorrente after
        // marking: 0 stands for no problem, while 5 and -3 fall outside the two questions.
        QTest::addColumn<int>("problema");  // -1: the question on show (1)
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<QString>("expectedStatus");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<int>("corretti");
        QTest::addColumn<int>("errati");
        QTest::addColumn<QString>("controllatoAfter");
        const QString si = state::SI, no = state::NO;
        // The rows pin the order of tests in "controlla". Controllato SI wins over everything.
        // Next comes problem 0, then an out-of-range problem, which wins even with no marks. Only
        // then does a missing mark raise the message, and after that the answer is judged.
        QTest::newRow("already judged beats everything")
            << si << -1 << QList<int>{1, 4, 7} << "Già fatta" << "" << 0 << 0 << si;
        QTest::newRow("already judged, no problem") << si << 0 << QList<int>{} << "Già fatta" << "" << 0 << 0 << si;
        QTest::newRow("no problem, no marks")
            << no << 0 << QList<int>{} << "Non c'è problema" << "" << 0 << 0 << si;
        QTest::newRow("no problem, marks") << no << 0 << QList<int>{1, 4, 7} << "Non c'è problema" << "" << 0 << 0 << si;
        // With no marks nothing is judged. The status keeps its prompt, one exclamation message
        // box appears, and Controllato stays NO.
        QTest::newRow("no marks") << no << -1 << QList<int>{} << kClicca << "Non hai messo il risultato !" << 0 << 0
                                  << no;
        QTest::newRow("right") << no << -1 << QList<int>{1, 4, 7} << kEccezionale1 << "" << 1 << 0 << si;
        QTest::newRow("wrong") << no << -1 << QList<int>{2} << kControllaBene << "" << 0 << 1 << si;
        QTest::newRow("problem without result")
            << no << 5 << QList<int>{1, 4, 7} << "Problema senza risultato" << "" << 0 << 0 << si;
        QTest::newRow("problem without result, no marks")
            << no << -3 << QList<int>{} << "Problema senza risultato" << "" << 0 << 0 << si;
    }

    void controllaTestsInOrder()
    {
        QFETCH(QString, controllato);
        QFETCH(int, problema);
        QFETCH(QList<int>, marked);
        QFETCH(QString, expectedStatus);
        QFETCH(QString, expectedMessage);
        QFETCH(int, corretti);
        QFETCH(int, errati);
        QFETCH(QString, controllatoAfter);
        FakeMessages fake;
        auto form = openFrmUno();
        showQuestion(*form, 1);
        markBoxes(*form, marked);
        // True for every value except -1, which keeps question 1.
        if (problema >= 0 || problema < -1)
            form->problemi().ProblemaCorrente = int16_t(problema);
        // Written last, because each marking click resets Controllato to NO.
        state::quiz().Controllato = controllato;

        pressControlla(*form);

        QCOMPARE(status(*form), expectedStatus);
        // Either no message box at all or exactly the one expected.
        QCOMPARE(fake.texts(), expectedMessage.isEmpty() ? QStringList{} : QStringList{expectedMessage});
        if (!expectedMessage.isEmpty()) {
            QCOMPARE(fake.shown().first().message.icon, ui::MsgIcon::Exclamation);
            QCOMPARE(fake.shown().first().message.title, QStringLiteral("Nimbra"));
            QCOMPARE(fake.shown().first().parent, QStringLiteral("FrmUno"));
        }
        QCOMPARE(state::quiz().NumCorretti, int16_t(corretti));
        QCOMPARE(state::quiz().NumErrati, int16_t(errati));
        QCOMPARE(form->label("Label7", 0)->caption(), QString::number(corretti));
        QCOMPARE(form->label("Label7", 1)->caption(), QString::number(errati));
        QCOMPARE(state::quiz().Controllato, controllatoAfter);
        // Only a right answer marks question 1 as done.
        QCOMPARE(form->problemi().fatto(1), corretti == 1);
        if (corretti + errati == 0)
            QVERIFY(!visible(form->picture("Image3")) && !visible(form->picture("Image4")));
    }

    void changingTheMarksReopensTheVerdict()
    {
        auto form = openFrmUno();
        showQuestion(*form, 2);
        markBoxes(*form, {3});
        pressControlla(*form);
        // The second press finds Controllato already SI and answers "Già fatta" without counting
        // anything.
        pressControlla(*form);
        QCOMPARE(status(*form), QStringLiteral("Già fatta"));
        QCOMPARE(form->label("Label7", 0)->caption(), QStringLiteral("1"));
        // Take the mark off and put it back: the same answer is judged and counted again.
        clickRightEnd(*form, 3);
        clickBox(*form, 3);
        pressControlla(*form);
        QCOMPARE(status(*form), kEccezionale);
        QCOMPARE(form->label("Label7", 0)->caption(), QStringLiteral("2"));
    }

    void helpButtonAfterThreeWrongInARow()
    {
        FakeMessages fake;
        auto form = openFrmUno();
        ui::AniButton* help = form->button("AniPushButton3");
        showQuestion(*form, 1);
        markBoxes(*form, {0});
        // Box 0 stays marked, and clicking its middle only reopens the verdict. Each call
        // therefore judges the same wrong answer again and adds one more error to the run.
        auto wrongAgain = [&] {
            clickBox(*form, 0);
            pressControlla(*form);
            QCOMPARE(status(*form), kControllaBene);
        };
        wrongAgain();
        wrongAgain();
        QVERIFY(!visible(help));
        wrongAgain();
        // The help button appears on the third wrong answer in a row.
        QVERIFY(visible(help));
        QCOMPARE(state::quiz().ErroriDiFila, int16_t(3));

        // "cambia" neither hides it nor ends the run.
        pressCambia(*form);
        QVERIFY(visible(help));
        QCOMPARE(state::quiz().ErroriDiFila, int16_t(3));

        // Its click only tells that help is not there yet.
        const QString before = status(*form);
        // The help button's click shows one information message, and the status line and the
        // button stay as they were.
        test::clickControl(help);
        QCOMPARE(fake.texts(), QStringList{"Aiuto non ancora attivo"});
        QCOMPARE(fake.shown().first().message.icon, ui::MsgIcon::Information);
        QVERIFY(visible(help));
        QCOMPARE(status(*form), before);

        // A right answer hides it and ends the run.
        showQuestion(*form, 1);
        // The earlier "cambia" cleared the mark on box 0, so only 1, 4 and 7 are marked here, a
        // right answer.
        markBoxes(*form, rightSet(1));
        pressControlla(*form);
        QVERIFY(!visible(help));
        QCOMPARE(state::quiz().ErroriDiFila, int16_t(0));

        // "azzera conteggio" hides it but keeps the run going.
        clickBox(*form, 0);
        // Box 0 joins the right set, which makes the answer wrong. With the second wrong answer
        // below, the run reaches 2.
        pressControlla(*form);
        clickBox(*form, 0);
        pressControlla(*form);
        pressAzzera(*form);
        QVERIFY(!visible(help));
        // The run survives "azzera conteggio", so the next wrong answer makes it 3 and brings the
        // help button back. The error counter, reset by azzera, shows 1.
        QCOMPARE(state::quiz().ErroriDiFila, int16_t(2));
        clickBox(*form, 0);
        pressControlla(*form);
        QVERIFY(visible(help));
        QCOMPARE(form->label("Label7", 1)->caption(), QStringLiteral("1"));
    }

    void azzeraKeepsQuestionAndMarks()
    {
        auto form = openFrmUno();
        showQuestion(*form, 1);
        markBoxes(*form, rightSet(1));
        pressControlla(*form);
        // Adding box 2 to the right set makes the answer wrong. The click also reopens the
        // verdict.
        markBoxes(*form, {2});
        pressControlla(*form);
        QVERIFY(visible(form->picture("Image4")));
        pressAzzera(*form);
        QCOMPARE(status(*form), QStringLiteral("Ricominciamo"));
        QCOMPARE(form->label("Label7", 0)->caption(), QStringLiteral("0"));
        QCOMPARE(form->label("Label7", 1)->caption(), QStringLiteral("0"));
        QVERIFY(!visible(form->picture("Image3")) && !visible(form->picture("Image4")));
        QCOMPARE(state::quiz().Controllato, state::NO);
        QCOMPARE(form->problemi().ProblemiFatti, (std::vector<int16_t>{0, 0}));
        // The question stays on show and all four marks remain, ready to be judged again.
        QCOMPARE(form->problemi().ProblemaCorrente, int16_t(1));
        QCOMPARE(marks(*form), (QList<int>{1, 2, 4, 7}));
        // The marks left on screen are judged and counted at the next check.
        pressControlla(*form);
        QCOMPARE(status(*form), kControllaBene);
        QCOMPARE(form->label("Label7", 1)->caption(), QStringLiteral("1"));
    }

    void countersStopAtTheirLargestValue()
    {
        auto form = openFrmUno();
        showQuestion(*form, 2);
        // 32767 is the int16_t maximum. The counters are expected to stay there rather than wrap
        // around.
        state::quiz().NumCorretti = 32767;
        state::quiz().NumErrati = 32767;
        state::quiz().ErroriDiFila = 32767;
        markBoxes(*form, {2});
        pressControlla(*form);
        QCOMPARE(form->label("Label7", 1)->caption(), QStringLiteral("32767"));
        QCOMPARE(state::quiz().ErroriDiFila, int16_t(32767));
        QVERIFY(visible(form->button("AniPushButton3")));
        // Removing the mark on box 2 and marking box 3 gives the right answer to question 2, which
        // drives the right-answer counter to its limit.
        clickRightEnd(*form, 2);
        markBoxes(*form, {3});
        pressControlla(*form);
        QCOMPARE(form->label("Label7", 0)->caption(), QStringLiteral("32767"));
    }

    void guardForAnIndexOutsideTheBoxes_data()
    {
        QTest::addColumn<bool>("onMark");
        QTest::addColumn<int>("index");
        // Valid box and mark indices are 0 to 8. The handlers are called directly with indices
        // outside that range.
        QTest::newRow("box 9") << false << 9;
        QTest::newRow("box -1") << false << -1;
        QTest::newRow("mark 9") << true << 9;
        QTest::newRow("mark 1000") << true << 1000;
    }

    void guardForAnIndexOutsideTheBoxes()
    {
        QFETCH(bool, onMark);
        QFETCH(int, index);
        FakeMessages fake;
        auto form = openFrmUno();
        markBoxes(*form, {1});
        state::quiz().Controllato = state::SI;
        if (onMark)
            form->Label9_Click(index);
        else
            form->Label3_Click(index);
        // An index outside the boxes raises one exclamation message. Controllato is still reset to
        // NO, and the existing marks are left alone.
        QCOMPARE(fake.texts(), QStringList{"Caso non contemplato frmuno !"});
        QCOMPARE(fake.shown().first().message.icon, ui::MsgIcon::Exclamation);
        QCOMPARE(state::quiz().Controllato, state::NO);
        QCOMPARE(marks(*form), QList<int>{1});
    }

    // ---------------------------------------------------------------- with "Fattori climatici"

    void loadingAnotherActivityResetsTheSharedScoreOnly()
    {
        FakeMessages fake;
        // Window 0 is this activity, so the cast to FrmUno must succeed. Window 1 is "Fattori
        // climatici".
        nimbra::app::ActivityWindows windows(nimbra::app::programActivities());
        auto* uno = qobject_cast<FrmUno*>(windows.open(0));
        QVERIFY(uno);
        const int question = uno->problemi().ProblemaCorrente;
        markBoxes(*uno, {0});
        pressControlla(*uno);
        QCOMPARE(uno->label("Label7", 1)->caption(), QStringLiteral("1"));

        QVERIFY(windows.open(1));
        // The other activity's load starts the shared score again (once that window is more
        // than an empty form); this window's labels wait for its next update.
        if (windows.window(1)->label("Label3", 0)) {
            // The shared score is checked only when the other window has its controls. An empty
            // form may not run the reset.
            QCOMPARE(state::quiz().NumErrati, int16_t(0));
            QCOMPARE(state::quiz().Controllato, state::NO);
        }
        // This window's counter keeps its old caption until its next update.
        QCOMPARE(uno->label("Label7", 1)->caption(), QStringLiteral("1"));
        // Its own question and done marks are untouched.
        QCOMPARE(uno->problemi().ProblemaCorrente, int16_t(question));
        QCOMPARE(uno->problemi().count(), 2);

        // Removing the wrong mark on box 0 first leaves only the right set marked.
        clickRightEnd(*uno, 0);
        markBoxes(*uno, rightSet(question));
        pressControlla(*uno);
        QCOMPARE(status(*uno), question == 1 ? kEccezionale1 : kEccezionale);
        QCOMPARE(uno->label("Label7", 0)->caption(), QStringLiteral("1"));
        QVERIFY(uno->problemi().fatto(question));

        // Closing the other window resets nothing.
        windows.window(1)->close();
        // The shared right-answer counter keeps the value from the last check after the other
        // window closes.
        QCOMPARE(state::quiz().NumCorretti, int16_t(1));
        QVERIFY(fake.shown().isEmpty());
    }

    void twoActivitiesJudgeTheirOwnProblems_data()
    {
        QTest::addColumn<bool>("fattoriFirst");
        QTest::newRow("In viaggio opened first") << false;
        QTest::newRow("Fattori climatici opened first") << true;
    }

    void twoActivitiesJudgeTheirOwnProblems()
    {
        QFETCH(bool, fattoriFirst);
        FakeMessages fake;
        nimbra::app::ActivityWindows windows(nimbra::app::programActivities());
        // The row decides which window opens first. Both orders must behave the same.
        windows.open(fattoriFirst ? 1 : 0);
        windows.open(fattoriFirst ? 0 : 1);
        ui::Form* due = windows.window(1);
        auto* uno = qobject_cast<FrmUno*>(windows.window(0));
        QVERIFY(uno && due);
        if (!due->label("Label3", 0))
            QSKIP("Fattori climatici not built in this tree");

        // The answer key of "Fattori climatici": problem p -> its right box.
        const int rightBox[] = {-1, 2, 4, 0, 6, 1, 3, 5};
        auto fattoriProblem = [&] {
            const QList<int> shown = test::visibleIndices(due, "LBLProblema");
            // The "Fattori climatici" problem number is its visible LBLProblema index plus one, or
            // 0 when not exactly one is shown.
            return shown.size() == 1 ? shown.first() + 1 : 0;
        };

        for (int round = 0; round < 4; ++round) {
            const int p = fattoriProblem();
            QVERIFY2(p >= 1 && p <= 7, "exactly one factor on show");
            const int q = uno->problemi().ProblemaCorrente;
            QVERIFY(q == 1 || q == 2);

            // In viaggio: a wrong answer first, whatever number the other window drew.
            markBoxes(*uno, {2});
            // Box 2 is wrong for both questions, so this answer is wrong whichever question is on
            // show.
            pressControlla(*uno);
            QCOMPARE(status(*uno), kControllaBene);

            // Fattori climatici judges its own problem.
            test::clickAt(due, test::centreInWindow(due->label("Label3", rightBox[p])));
            // Judging in the other window sets the shared Controllato flag.
            test::clickControl(due->button("AniPushButton1"));
            QCOMPARE(due->label("Label4")->caption(), kEccezionale);

            // In viaggio judges its own question (the shared flag is reopened by a click).
            clickRightEnd(*uno, 2);
            markBoxes(*uno, rightSet(q));
            pressControlla(*uno);
            QCOMPARE(status(*uno), q == 1 ? kEccezionale1 : kEccezionale);
            QVERIFY(uno->problemi().fatto(q));
            QCOMPARE(uno->problemi().count(), 2);

            // Both move on; In viaggio starts over when its two questions are done.
            test::clickControl(due->button("AniPushButton2"));
            // After two rounds both questions are done. Pressing azzera clears them so "cambia"
            // draws again instead of showing kComplimenti.
            if (uno->problemi().tuttiFatti())
                pressAzzera(*uno);
            pressCambia(*uno);
        }
        QVERIFY(fake.shown().isEmpty());
    }
};

// QTEST_MAIN builds the QApplication and runs every slot. The class is declared in this .cpp with
// Q_OBJECT, so its moc output must be included here.
QTEST_MAIN(TestInViaggio)
#include "tst_inviaggio.moc"
