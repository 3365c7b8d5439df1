/*
 * Drives the three activity windows and the menu through a table of events and checks, for each
 * event, what the reading voice is asked to say and what it cuts. It also checks which control
 * carries the reading mark, both as an object and as pixels the window paints. Each row's act runs
 * inside a World that owns the windows, with speech recorded and message boxes faked. Expected
 * words are taken from the windows after the act and compared once every utterance has been
 * finished. Further slots cover the on/off switch in the menu, the greyed look when no voice is
 * available, and how spoken lines are joined.
 */
#include "activities/fattori/frmdue.h"
#include "activities/ingredienti/frmtre.h"
#include "activities/inviaggio/frmuno.h"
#include "app/activitywindows.h"
#include "app/frmmenu.h"
#include "state/quizstate.h"
#include "support/driver.h"
#include "support/fakemessages.h"
#include "support/recordingvoice.h"
#include "ui/looks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace nimbra;
using ui::Reader;

namespace {

// One row of the reading table: what the child does, then every utterance the voice is asked
// for (each heard to its end unless cut), what was cut on the way, and the control marked
// right after the event.
struct World {
    app::ActivityWindows activities{app::programActivities()};
    app::FrmMenu menu{activities};
    test::RecordingVoice* voice = nullptr;
    QObject* markSeen = nullptr;  // marked while the first utterance was heard

    // Index 1 is taken to be Fattori climatici, 0 In viaggio and 2 Gli ingredienti; the casts are
    // unchecked, so they follow the order of programActivities().
    fattori::FrmDue* due() { return static_cast<fattori::FrmDue*>(activities.window(1)); }
    inviaggio::FrmUno* uno() { return static_cast<inviaggio::FrmUno*>(activities.window(0)); }
    ingredienti::FrmTre* tre() { return static_cast<ingredienti::FrmTre*>(activities.window(2)); }
    // The factor or question on show, by its label.
    ui::Label* shown(ui::Form* form)
    {
        // Seven slots are scanned and the first visible label wins; nullptr comes back when all
        // are hidden, and callers that take caption() from it rely on one being shown.
        for (int k = 0; k < 7; ++k)
            if (ui::Label* l = form->label("LBLProblema", k); l && !l->isHidden())
                return l;
        return nullptr;
    }
    // Opens a window and lets its opening reading run out, so a row starts from silence.
    template <class F>
    F* open(int index)
    {
        auto* w = static_cast<F*>(activities.open(index));
        // Finishing first and then clearing leaves both the said and cut lists empty, so a row
        // records only what its own event causes.
        voice->finishAll();
        voice->clear();
        return w;
    }
};

// Every timing check below is measured against this rest that a button waits for before it is
// read.
constexpr int kRestMs = ui::AniButton::kRestMs;
// Qt's coarse timers, which the rests are, fire up to 5 % off their interval either way.
constexpr int kTimerSlackMs = kRestMs / 20;

// Rests the pointer on a control until its reading starts, and not before the rest was long
// enough.
void restOn(QWidget* window, QPoint at, QObject* control)
{
    // The clock starts before the move, so the elapsed time covers the whole rest, not just the
    // wait.
    QElapsedTimer rest;
    rest.start();
    QTest::mouseMove(window, at);
    // A failed QVERIFY2 here returns only from this helper; the caller sees the failure through
    // QTest::currentTestFailed().
    QVERIFY2(QTest::qWaitFor([&] { return ui::reader().marked() == control; }, 5000),
             qPrintable(QStringLiteral("%1 was not read after a rest").arg(control->objectName())));
    // The lower bound catches a reading that starts too early. With the slack at a twentieth of
    // the rest, a reading at 96 % of kRestMs still passes, while one at 90 % fails.
    QVERIFY2(rest.elapsed() >= kRestMs - kTimerSlackMs,
             qPrintable(QStringLiteral("%1 was read after a rest of %2 ms").arg(control->objectName()).arg(rest.elapsed())));
}

void restOn(ui::Form* form, ui::Element* e)
{
    // An element is not a widget, so it is pointed at by its centre in the form's own coordinates,
    // and the form receives the move.
    restOn(form, e->geometry().center(), e);
}

void restOn(ui::AniButton* b)
{
    // A button is a widget, so the move goes to it directly, at the centre of its local rect.
    restOn(b, b->rect().center(), b);
}

// Waits until a rest begun before the call would have been read: a precise timer due just after
// the rest's latest firing fires after it, in the same turn of the event loop at the latest.
void waitPastARest()
{
    // Nothing is read while this runs. It only lets time pass beyond the latest moment a rest
    // could fire.
    QTimer witness;
    witness.setTimerType(Qt::PreciseTimer);
    witness.setSingleShot(true);
    QSignalSpy fired(&witness, &QTimer::timeout);
    // The one extra millisecond puts the witness strictly after kRestMs plus slack, the latest
    // point the coarse rest timer may fire.
    witness.start(kRestMs + kTimerSlackMs + 1);
    QVERIFY(fired.wait(5000));
}

struct Row {
    const char* name;
    // Runs the event. It may open windows itself, or use World::open so that the opening reading
    // is already over.
    std::function<void(World&)> act;
    // The expected utterances, worked out from what the window shows where it draws.
    std::function<QStringList(World&)> said;
    // Utterances expected to be cut before their end, in the order they were cut.
    QStringList cut;
    std::function<QObject*(World&)> mark;  // nullptr: nothing marked
};

const QString kIstruzioneDue = QStringLiteral("Clicca sul fattore climatico giusto");
const QString kIstruzioneTre = QStringLiteral(
    "Inserisci nel pentolone gli \"ingredienti\" che contribuiscono a determinare il clima, trascinandoli col mouse");

const std::vector<Row>& rows()
{
    // Built once on first use, so the data function and the test function see the same rows at the
    // same indices.
    static const std::vector<Row> table = {
        {"In viaggio opens: the question in the bubble",
         [](World& w) { w.activities.open(0); },
         [](World& w) { return QStringList{w.shown(w.uno())->caption()}; }, {},
         [](World& w) -> QObject* { return w.shown(w.uno()); }},
        {"Fattori climatici opens: the instruction, then the factor",
         [](World& w) { w.activities.open(1); },
         [](World& w) { return QStringList{kIstruzioneDue, w.shown(w.due())->caption()}; }, {},
         [](World& w) -> QObject* { return w.due()->label("Label1", 0); }},
        {"Gli ingredienti del clima opens: the instruction",
         [](World& w) { w.activities.open(2); },
         [](World&) { return QStringList{kIstruzioneTre}; }, {},
         [](World& w) -> QObject* { return w.tre()->label("Label1", 0); }},
        {"cambia: the next factor",
         [](World& w) { test::clickControl(w.open<fattori::FrmDue>(1)->button("AniPushButton2")); },
         [](World& w) { return QStringList{kIstruzioneDue, w.shown(w.due())->caption()}; }, {},
         [](World& w) -> QObject* { return w.due()->label("Label1", 0); }},
        {"cambia in In viaggio: the next question",
         [](World& w) { test::clickControl(w.open<inviaggio::FrmUno>(0)->button("AniPushButton2")); },
         [](World& w) { return QStringList{w.shown(w.uno())->caption()}; }, {},
         [](World& w) -> QObject* { return w.shown(w.uno()); }},
        {"mouse rests on an effect box",
         [](World& w) {
             // Box 2 of the effects is read with the words given in the expected list below.
             auto* d = w.open<fattori::FrmDue>(1);
             restOn(d, d->label("Label3", 2));
         },
         [](World&) { return QStringList{"Diminuisce la temperatura"}; }, {},
         [](World& w) -> QObject* { return w.due()->label("Label3", 2); }},
        {"mouse passes over a box without resting: nothing",
         [](World& w) {
             auto* d = w.open<fattori::FrmDue>(1);
             // After 100 ms the pointer leaves for a point chosen to be off every box, well before
             // a rest could end there.
             QTest::mouseMove(d, d->label("Label3", 2)->geometry().center());
             QTest::qWait(100);
             QTest::mouseMove(d, QPoint(5, 200));
             // Waiting past a full rest proves that the box left early is never read late.
             waitPastARest();
         },
         [](World&) { return QStringList{}; }, {}, nullptr},
        {"a second rest cuts the first",
         [](World& w) {
             auto* d = w.open<fattori::FrmDue>(1);
             // Each restOn waits until its own reading starts, so the second rest begins while the
             // first utterance may still be heard.
             restOn(d, d->label("Label3", 0));
             restOn(d, d->label("Label3", 1));
         },
         [](World&) { return QStringList{"Riduce le differenze di temperatura", "Frena l'azione dei venti"}; },
         {"Riduce le differenze di temperatura"},
         [](World& w) -> QObject* { return w.due()->label("Label3", 1); }},
        {"mouse rests on an empty pot place",
         [](World& w) {
             auto* t = w.open<ingredienti::FrmTre>(2);
             restOn(t, t->label("LblIngr", 2));
         },
         [](World&) { return QStringList{"posto 3: vuoto"}; }, {},
         [](World& w) -> QObject* { return w.tre()->label("LblIngr", 2); }},
        {"keyboard focus comes to a filled pot place",
         [](World& w) {
             auto* t = w.open<ingredienti::FrmTre>(2);
             // The pot reacts to this step, so the record is cleared afterwards to keep only the
             // focus reading.
             t->mettiNelPentolone(7);
             w.voice->clear();
             t->activateWindow();
             QVERIFY(QTest::qWaitForWindowActive(t));
             t->setFocusElement(t->label("LblIngr", 1));
             // Up moves the focus from place 2 to place 1, that is, from LblIngr index 1 to index
             // 0, which is read as "posto 1".
             QTest::keyClick(t, Qt::Key_Up);
         },
         [](World&) { return QStringList{"posto 1: Vulcani"}; }, {},
         [](World& w) -> QObject* { return w.tre()->label("LblIngr", 0); }},
        {"a finger touches a card",
         [](World& w) {
             auto* t = w.open<ingredienti::FrmTre>(2);
             // Static, so one touch device is created for the whole run and reused on any rerun of
             // the row.
             static QPointingDevice* finger = QTest::createTouchDevice();
             const QPoint at = t->picture("picOption", 7)->geometry().center();
             // Press and release at one point make a tap with no drag, which should read the
             // card's name.
             QTest::touchEvent(t, finger).press(0, at);
             QTest::touchEvent(t, finger).release(0, at);
         },
         [](World&) { return QStringList{"Vulcani"}; }, {},
         [](World& w) -> QObject* { return w.tre()->picture("picOption", 7); }},
        {"Tab brings the focus to a box",
         [](World& w) {
             auto* d = w.open<fattori::FrmDue>(1);
             d->activateWindow();
             QVERIFY(QTest::qWaitForWindowActive(d));
             // Tab from AniPushButton4 is expected to reach the first effect box, Label3 index 0.
             d->button("AniPushButton4")->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         },
         [](World&) { return QStringList{"Riduce le differenze di temperatura"}; }, {},
         [](World& w) -> QObject* { return w.due()->label("Label3", 0); }},
        {"Tab brings the focus to a bottom button",
         [](World& w) {
             auto* d = w.open<fattori::FrmDue>(1);
             d->activateWindow();
             QVERIFY(QTest::qWaitForWindowActive(d));
             // Without setting the focus, Tab goes from wherever the window put it first, and is
             // expected to land on AniPushButton5.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         },
         [](World&) { return QStringList{"azzera conteggio"}; }, {},
         [](World& w) -> QObject* { return w.due()->button("AniPushButton5"); }},
        {"mouse rests on a menu button",
         [](World& w) {
             w.menu.show();
             QVERIFY(QTest::qWaitForWindowExposed(&w.menu));
             restOn(w.menu.button("AniPushButton1", 1));
         },
         [](World&) { return QStringList{"Fattori climatici"}; }, {},
         [](World& w) -> QObject* { return w.menu.button("AniPushButton1", 1); }},
        {"Controlla, right: the verdict",
         [](World& w) {
             auto* u = w.open<inviaggio::FrmUno>(0);
             // Hiding all four Label9 labels comes before the answer clicks; the expected verdict
             // assumes it.
             for (int k = 0; k < 4; ++k)
                 u->label("Label9", k)->hide();
             // Question 1 takes boxes 1, 4 and 7 as its right answer, and any other question box
             // 3. The expected words follow the same choice.
             if (u->problemi().ProblemaCorrente == 1)
                 for (int k : {1, 4, 7})
                     u->Label3_Click(k);
             else
                 u->Label3_Click(3);
             // Clearing after the clicks keeps only the verdict in the record.
             w.voice->clear();
             test::clickControl(u->button("AniPushButton1"));
         },
         [](World& w) {
             return QStringList{w.uno()->problemi().ProblemaCorrente == 1
                                    ? "Eccezionale !!! Il clima è un insieme di fattori: Temperatura, precipitazioni e venti"
                                    : "Eccezionale !!!"};
         },
         {}, [](World& w) -> QObject* { return w.uno()->label("Label4"); }},
        {"Controlla, wrong: the verdict",
         [](World& w) {
             auto* d = w.open<fattori::FrmDue>(1);
             const int p = d->problemi().ProblemaCorrente;
             // For question 1 box 0 is chosen, otherwise box 2, as the wrong answer.
             d->Label3_Click(p == 1 ? 0 : 2);  // Altitudine's effect is box 2
             w.voice->clear();
             test::clickControl(d->button("AniPushButton1"));
         },
         [](World&) { return QStringList{"Controlla bene!!!"}; }, {},
         [](World& w) -> QObject* { return w.due()->label("Label4"); }},
        {"Controlla again: already done",
         [](World& w) {
             auto* d = w.open<fattori::FrmDue>(1);
             d->Label3_Click(0);
             test::clickControl(d->button("AniPushButton1"));
             // The first verdict is heard out and forgotten, so only the reply to the second
             // Controlla is compared.
             w.voice->finishAll();
             w.voice->clear();
             test::clickControl(d->button("AniPushButton1"));
         },
         [](World&) { return QStringList{"Già fatta"}; }, {},
         [](World& w) -> QObject* { return w.due()->label("Label4"); }},
        {"Controlla with nothing marked: the message box, cut when answered",
         [](World& w) { test::clickControl(w.open<fattori::FrmDue>(1)->button("AniPushButton1")); },
         [](World&) { return QStringList{"Non hai messo il risultato !"}; }, {"Non hai messo il risultato !"}, nullptr},
        {"a pot not full: the message box's lines",
         [](World& w) {
             auto* t = w.open<ingredienti::FrmTre>(2);
             // Only one ingredient goes into the pot, so the check finds the pot not full.
             t->mettiNelPentolone(0);
             w.voice->clear();
             test::clickControl(t->button("AniPushButton1"));
         },
         [](World&) { return QStringList{"Mancano alcuni ingredienti, ne devi mettere sette"}; },
         {"Mancano alcuni ingredienti, ne devi mettere sette"}, nullptr},
        {"the help button: the help text",
         [](World& w) {
             auto* d = w.open<fattori::FrmDue>(1);
             // The help button is shown explicitly before the click, since the window may keep it
             // hidden.
             d->button("AniPushButton3")->show();
             test::clickControl(d->button("AniPushButton3"));
         },
         [](World&) { return QStringList{"Aiuto non ancora attivo"}; }, {"Aiuto non ancora attivo"}, nullptr},
        {"Ascolta: the question, then the choices in order",
         [](World& w) { test::clickControl(w.open<ingredienti::FrmTre>(2)->button("AniPushButton4")); },
         [](World&) {
             return QStringList{kIstruzioneTre, "Altitudine", "Vulcani", "Vicinanza al mare", "Presenza di animali",
                                "Vicinanza ai fiumi", "Esposizione al sole", "Copertura vegetale",
                                "Catene montuose", "Vie di comunicazione", "Distanza dal mare", "Longitudine",
                                "Latitudine"};
         },
         {}, [](World& w) -> QObject* { return w.tre()->label("Label1", 0); }},
        {"a piece whose control went out of sight meanwhile is skipped",
         [](World& w) {
             w.activities.open(1);
             // The window opens without its reading being finished, so the factor still waits its
             // turn when it is hidden and then gets skipped.
             w.shown(w.due())->hide();
         },
         [](World&) { return QStringList{kIstruzioneDue}; }, {},
         [](World& w) -> QObject* { return w.due()->label("Label1", 0); }},
        {"a window closed mid-reading stops it",
         [](World& w) {
             w.activities.open(1);
             // Closing cuts the instruction being read. Because the form is no longer visible, the
             // pixel check afterwards is left out.
             w.due()->close();
         },
         [](World&) { return QStringList{kIstruzioneDue}; }, {kIstruzioneDue}, nullptr},
    };
    return table;
}

} // namespace

// Pixels of the reading mark's colour around a control, as the window paints them.
int markPixels(const ui::Element* e)
{
    // The grab is in device pixels, while readingMarkArea is in logical ones; the loops scale by
    // the ratio and stop at the image's edges.
    const QImage page = e->form()->grab().toImage();
    const qreal dpr = page.devicePixelRatio();
    const QRect area = e->form()->readingMarkArea(e);
    int count = 0;
    // QRect's bottom and right are inclusive, hence the <= bounds.
    for (int y = int(area.top() * dpr); y <= int(area.bottom() * dpr) && y < page.height(); ++y)
        for (int x = int(area.left() * dpr); x <= int(area.right() * dpr) && x < page.width(); ++x)
            count += page.pixelColor(x, y) == ui::readingMarkColour();
    return count;
}

class TestReading : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so each row starts with a fresh quiz
    // state.
    void init() { state::AzzeraStato(); }

    void eachEventReadsItsWords_data()
    {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << int(i);
    }

    void eachEventReadsItsWords()
    {
        QFETCH(int, row);
        const Row& r = rows()[size_t(row)];
        // The speech and box fakes are declared before the World, so they outlive its windows when
        // the scope ends.
        test::RecordedSpeech speech;
        test::FakeMessages boxes;
        ui::reader().setOn(true);
        World w;
        w.voice = &speech.voice();
        r.act(w);
        // The helpers' QVERIFYs return only from themselves; this stops the row once any of them
        // has failed.
        if (QTest::currentTestFailed())
            return;
        // The mark is taken right after the act, while the first utterance is still unfinished.
        QObject* marked = ui::reader().marked();
        // The expected words are worked out before finishAll, while the windows still show what
        // was read.
        const QStringList expected = r.said(w);
        // What is marked while the first words are heard.
        QObject* mark = r.mark ? r.mark(w) : nullptr;
        QCOMPARE(marked, mark);
        if (auto* e = qobject_cast<ui::Element*>(mark)) {
            // The mark is painted: the band under the words shows in the window's pixels.
            QVERIFY(markPixels(e) > 0);
        } else if (auto* b = qobject_cast<ui::AniButton*>(mark)) {
            QVERIFY(b->hasReadingMark());
        }
        // Letting every utterance run out completes the said list and should clear the mark.
        w.voice->finishAll();
        // The table as heard, for the record.
        qInfo().noquote() << QStringLiteral("%1 | %2 | cut: %3 | mark: %4")
                                 .arg(QString::fromUtf8(r.name), w.voice->said.join(QStringLiteral(" / ")),
                                      w.voice->cut.join(QStringLiteral(" / ")),
                                      marked ? marked->objectName() : QStringLiteral("-"));
        // Said and cut are compared only after the record line is printed, so a mismatch still
        // leaves the full row in the log.
        QCOMPARE(w.voice->said, expected);
        QCOMPARE(w.voice->cut, r.cut);
        // Heard to the end, or cut: the mark is gone.
        QCOMPARE(ui::reader().marked(), nullptr);
        if (auto* b = qobject_cast<ui::AniButton*>(mark))
            QVERIFY(!b->hasReadingMark());
        // A closed form paints nothing, so the pixel check is made only while it is visible.
        if (auto* e = qobject_cast<ui::Element*>(mark); e && e->form()->isVisible())
            QCOMPARE(markPixels(e), 0);
    }

    void nothingIsReadWhileTheSwitchIsOff()
    {
        test::RecordedSpeech speech;
        test::FakeMessages boxes;
        // setOn is not called in this test, so what follows checks the behaviour while the switch
        // is off.
        World w;
        w.voice = &speech.voice();
        w.menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.menu));
        auto* d = static_cast<fattori::FrmDue*>(w.activities.open(1));
        QTest::mouseMove(d, d->label("Label3", 2)->geometry().center());
        // A full rest on a box passes without anything being said.
        waitPastARest();
        test::clickControl(d->button("AniPushButton1"));  // a message box
        test::clickControl(d->button("AniPushButton2"));
        // Neither the message box nor cambia asked for speech.
        QVERIFY(speech.voice().said.isEmpty());
        // Nothing asked of the service either: no connection while unused.
        QCOMPARE(speech.voice().prepared(), 0);
        // "Ascolta" reads all the same.
        test::clickControl(d->button("AniPushButton4"));
        // value(0) gives an empty string if nothing was said, so this fails cleanly instead of
        // reading out of range.
        QCOMPARE(speech.voice().said.value(0), kIstruzioneDue);
    }

    void theMenuSwitchTurnsTheVoiceOnAndOff()
    {
        test::RecordedSpeech speech;
        World w;
        w.voice = &speech.voice();
        w.menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.menu));
        ui::AniButton* leggi = w.menu.button("ChkLeggi");
        QVERIFY(leggi->isCheckable() && !leggi->isChecked());
        QVERIFY(!ui::reader().isOn());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(leggi);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Leggi ad alta voce"));
        QVERIFY(a->state().checkable && !a->state().checked);

        test::clickControl(leggi);
        QVERIFY(ui::reader().isOn() && leggi->isChecked() && a->state().checked);
        // Turning the switch on prepares the voice exactly once, and the switch then reads its own
        // name.
        QCOMPARE(speech.voice().prepared(), 1);
        QCOMPARE(speech.voice().said, QStringList{"Leggi ad alta voce"});
        // The image with the switch on is kept so the look after switching off can be compared
        // against it.
        const QImage on = leggi->grab().toImage();

        // Space on the focused switch turns it off, as the keyboard does for every button.
        leggi->setFocus();
        QTest::keyClick(leggi, Qt::Key_Space);
        QVERIFY(!ui::reader().isOn() && !leggi->isChecked() && !a->state().checked);
        // A grab that differs proves the off state is drawn, not only stored.
        QVERIFY(leggi->grab().toImage() != on);
        // A screen reader's action does the same.
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // QTRY_VERIFY polls, since the accessible press may take effect only once the event loop
        // has run.
        QTRY_VERIFY(ui::reader().isOn());
    }

    void noVoiceGreysTheSwitchAndAscoltaAndThePlayGoesOn()
    {
        // The voice starts with its status Unknown, which should not yet grey the switch.
        test::RecordedSpeech speech(ui::Voice::Status::Unknown);
        test::FakeMessages boxes;
        World w;
        w.voice = &speech.voice();
        w.menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.menu));
        ui::AniButton* leggi = w.menu.button("ChkLeggi");
        QVERIFY(!leggi->isUnavailable());
        test::clickControl(leggi);
        // Missing is set after the switch is on and before the window opens. Both the menu switch
        // and the window's Ascolta must then show it.
        speech.voice().setStatus(ui::Voice::Status::Missing);
        auto* d = static_cast<fattori::FrmDue*>(w.activities.open(1));
        for (ui::AniButton* b : {leggi, d->button("AniPushButton4")}) {
            QVERIFY(b->isUnavailable());
            QCOMPARE(b->toolTip(), QString::fromUtf8(Reader::kNoVoice));
            QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Description),
                     QString::fromUtf8(Reader::kNoVoice));
        }
        // Nothing is marked, and the game plays as before.
        test::clickControl(d->button("AniPushButton4"));
        QCOMPARE(ui::reader().marked(), nullptr);
        // The right answer for the current question is box 0, so Controlla should mark the quiz as
        // checked.
        d->Label3_Click(0);
        test::clickControl(d->button("AniPushButton1"));
        QCOMPARE(state::quiz().Controllato, state::SI);
        // The voice comes back: the look is whole again.
        speech.voice().setStatus(ui::Voice::Status::Ready);
        // Ready undoes both the grey look and the tooltip.
        QVERIFY(!leggi->isUnavailable() && leggi->toolTip().isEmpty());
    }

    void spokenLinesPauseBetweenLines()
    {
        // Lines are split at \r and joined with a space; a line with no closing punctuation gets a
        // full stop, and trailing spaces go. For example, "ne hai sbagliato due" becomes "ne hai
        // sbagliato due." and "Fai doppio clic " becomes "Fai doppio clic".
        QCOMPARE(Reader::spokenLines("Bene !!!\rne hai sbagliato due\rFai doppio clic "),
                 QStringLiteral("Bene !!! ne hai sbagliato due. Fai doppio clic"));
    }
};

// QTEST_MAIN makes the QApplication that every window here needs, then runs the slots in order.
QTEST_MAIN(TestReading)
#include "tst_reading.moc"
