// Playing without a mouse: the keyboard alone, single clicks and taps instead of drags, and
// a screen reader's actions, on the real activity windows.
#include "activities/fattori/frmdue.h"
#include "activities/ingredienti/frmtre.h"
#include "activities/inviaggio/frmuno.h"
#include "state/quizstate.h"
#include "support/driver.h"
#include "support/fakemessages.h"
#include "ui/accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QAbstractButton>
#include <QDrag>
#include <QMouseEvent>
#include <QTest>

#include <memory>

using namespace nimbra;
using state::quiz;

namespace {

const QString kEccezionale = QStringLiteral("Eccezionale !!!");

// Problem p of "Fattori climatici" (1 … 7) → its right box, as the teacher's sheet gives it.
constexpr int kGiustaFattori[8] = {-1, 2, 4, 0, 6, 1, 3, 5};

template <class W>
std::unique_ptr<W> apri(W* w)
{
    std::unique_ptr<W> form(w);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("%s did not become active", qPrintable(form->objectName()));
    return form;
}

void premi(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
}

// Tabs (or back-tabs) from the focus until it comes round again; the names in the order met.
QStringList giroDelFuoco(int key)
{
    QStringList names{test::focusName()};
    for (int i = 0; i < 60; ++i) {
        premi(key);
        const QString now = test::focusName();
        if (now == names.first())
            return names;
        names << now;
    }
    return names << QStringLiteral("(never came round)");
}

// Tab until the named control has the focus; false when the round ends without it.
bool tabFino(const QString& name)
{
    for (int i = 0; i < 60 && test::focusName() != name; ++i)
        premi(Qt::Key_Tab);
    return test::focusName() == name;
}

QStringList nomi(const char* array, QList<int> indices)
{
    QStringList out;
    for (int i : indices)
        out << ui::controlName(array, i);
    return out;
}

QAccessibleActionInterface* azioni(QObject* o)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->actionInterface() : nullptr;
}

QAccessible::State statoAccessibile(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o)->state();
}

// The default action of a control, as a screen reader or a switch would trigger it: a
// button's press, a painted control's one action.
void azione(QObject* o)
{
    QAccessibleActionInterface* a = azioni(o);
    QVERIFY(a);
    if (qobject_cast<QWidget*>(o)) {
        QVERIFY(a->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a->doAction(QAccessibleActionInterface::pressAction());
        return;
    }
    QCOMPARE(a->actionNames().size(), 1);
    a->doAction(a->actionNames().first());
}

const ui::Announcement* annuncio(const ui::Form* form)
{
    return qobject_cast<const ui::Announcement*>(form->announcement());
}

// ---------------------------------------------------------------- sequences a tester tried
// Each plays one sequence on the real windows and checks that it ends where the mouse game
// (or the promise of playing without a mouse) says it must.

ingredienti::FrmTre* scegliConUnClic(std::unique_ptr<ingredienti::FrmTre>& w, int carta)
{
    w->setDragHook([](QDrag*) {});  // the drag a press starts ends where it began
    test::clickControl(w->picture("picOption", carta));
    return w.get();
}

void nessunaCartaScelta(ingredienti::FrmTre* w)
{
    QCOMPARE(w->cartaScelta(), -1);
    for (int i = 0; i < 12; ++i) {
        QVERIFY(!w->picture("picOption", i)->isSelected());
        QVERIFY(!statoAccessibile(w->picture("picOption", i)).selected);
    }
    // A click on the pot afterwards puts nothing into it.
    test::clickControl(w->picture("Image2"));
    QCOMPARE(w->label("LblIngr", 0)->caption(), QString());
}

void cambiaConIlMouseFinisceLaScelta()
{
    auto w = apri(new ingredienti::FrmTre);
    scegliConUnClic(w, 7);
    QCOMPARE(w->cartaScelta(), 7);
    test::clickControl(w->button("AniPushButton2"));
    QCOMPARE(w->label("Label4")->caption(), QStringLiteral("Proviamo ancora"));
    nessunaCartaScelta(w.get());
}

void azzeraConUnTastoFinisceLaScelta()
{
    auto w = apri(new ingredienti::FrmTre);
    scegliConUnClic(w, 3);
    QVERIFY(tabFino("AniPushButton5"));
    premi(Qt::Key_Space);
    QCOMPARE(w->label("Label4")->caption(), QStringLiteral("Ricominciamo"));
    nessunaCartaScelta(w.get());
}

void doppioClicSulPrimoPostoVuotoLasciaLaCarta()
{
    auto w = apri(new ingredienti::FrmTre);
    scegliConUnClic(w, 7);
    test::doubleClickControl(w->label("LblIngr", 0));
    QCOMPARE(w->label("LblIngr", 0)->caption(), QStringLiteral("Vulcani"));
    QCOMPARE(w->cartaScelta(), -1);
    // A place filled before the gesture: the chosen card goes to the first empty place, and
    // the double click still takes out what the place held.
    scegliConUnClic(w, 0);
    test::doubleClickControl(w->label("LblIngr", 0));
    QCOMPARE(w->label("LblIngr", 0)->caption(), QString());
    QCOMPARE(w->label("LblIngr", 1)->caption(), QStringLiteral("Altitudine"));
    // Without a chosen card a double click takes the ingredient out, as it always did.
    test::doubleClickControl(w->label("LblIngr", 1));
    QCOMPARE(w->label("LblIngr", 1)->caption(), QString());
}

void unaFinestraChiusaNonFaNiente()
{
    test::FakeMessages fake;
    auto uno = apri(new inviaggio::FrmUno);
    state::quiz().Controllato = state::SI;
    uno->close();  // closed, its deletion still to come
    ui::Label* box = uno->label("Label3", 0);
    QVERIFY(azioni(box)->actionNames().isEmpty());
    azioni(box)->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(uno->label("Label9", 0)->isHidden());
    QCOMPARE(quiz().Controllato, state::SI);
    QVERIFY(azioni(uno->button("AniPushButton1"))->actionNames().isEmpty());

    auto tre = apri(new ingredienti::FrmTre);
    tre->close();
    ui::Picture* carta = tre->picture("picOption", 0);
    QVERIFY(azioni(carta)->actionNames().isEmpty());
    azioni(carta)->doAction(QStringLiteral("metti nel pentolone"));
    QCOMPARE(tre->label("LblIngr", 0)->caption(), QString());
    QVERIFY(fake.shown().isEmpty());
}

void ogniPostoHaUnNome()
{
    auto w = apri(new ingredienti::FrmTre);
    const auto nome = [&](int k) {
        return QAccessible::queryAccessibleInterface(w->label("LblIngr", k))->text(QAccessible::Name);
    };
    const auto descrizione = [&](int k) {
        return QAccessible::queryAccessibleInterface(w->label("LblIngr", k))->text(QAccessible::Description);
    };
    for (int k = 0; k < 7; ++k) {
        QCOMPARE(nome(k), QStringLiteral("posto %1").arg(k + 1));
        QCOMPARE(descrizione(k), QStringLiteral("vuoto"));
    }
    azione(w->picture("picOption", 7));
    QCOMPARE(nome(0), QStringLiteral("posto 1: Vulcani"));
    QCOMPARE(descrizione(0), QString());
    QCOMPARE(nome(1), QStringLiteral("posto 2"));
}

void ilFuocoPassaAncheConLaFinestraDietro()
{
    auto uno = apri(new inviaggio::FrmUno);
    uno->problemi().segnaFatto(2);
    uno->NuovoProblemaUno();  // question 1: nine boxes
    QVERIFY(tabFino("Label3(6)"));
    auto due = apri(new fattori::FrmDue);  // another window comes to the front
    QVERIFY(!uno->isActiveWindow());
    // A screen reader presses "cambia" in the window behind: question 2 hides box 6.
    uno->problemi().crea(2);
    uno->problemi().segnaFatto(1);
    azione(uno->button("AniPushButton2"));
    QTRY_VERIFY(uno->label("Label3", 6)->isHidden());
    uno->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(uno.get()));
    QVERIFY2(test::focusName() != QStringLiteral("FrmUno"), "the focus rests on the bare window");
    QVERIFY(uno->focusElement() || qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
    // Where it went, the ring shows and the keys work: here the first button after the boxes.
    QCOMPARE(test::focusName(), QStringLiteral("AniPushButton2"));
}

void laRigaDiStatoDiceLaCartaScelta()
{
    auto w = apri(new ingredienti::FrmTre);
    scegliConUnClic(w, 1);  // "Latitudine"
    // On the way to the pot the pointer passes over "Esposizione al sole".
    const QPoint sopra = w->picture("picOption", 5)->geometry().center();
    QMouseEvent passa(QEvent::MouseMove, sopra, w->mapToGlobal(sopra), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &passa);
    QCOMPARE(w->label("Label4")->caption(), QStringLiteral("Esposizione al sole"));
    test::clickControl(w->picture("Image2"));
    QCOMPARE(w->label("LblIngr", 0)->caption(), QStringLiteral("Latitudine"));
    QCOMPARE(w->label("Label4")->caption(), QStringLiteral("Latitudine"));
}

void ilBottoneDAiutoNascostoNonSiPreme()
{
    test::FakeMessages fake;
    std::unique_ptr<ui::Form> finestre[] = {std::make_unique<inviaggio::FrmUno>(), std::make_unique<fattori::FrmDue>()};
    for (auto& w : finestre) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        ui::AniButton* aiuto = w->button("AniPushButton3");
        QVERIFY(aiuto->isHidden());
        QVERIFY(azioni(aiuto)->actionNames().isEmpty());
        azioni(aiuto)->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(250);  // a press shows for a moment before it clicks
        QVERIFY(fake.shown().isEmpty());
        // Once shown it is pressed as any button.
        aiuto->show();
        azione(aiuto);
        QTRY_COMPARE(fake.texts(), QStringList{"Aiuto non ancora attivo"});
        fake.clear();
    }
}

struct Sequenza {
    const char* nome;
    void (*gioca)();
};

const Sequenza kSequenze[] = {
    {"a chosen card ends with \"cambia\" pressed by mouse", cambiaConIlMouseFinisceLaScelta},
    {"a chosen card ends with \"azzera conteggio\" pressed by key", azzeraConUnTastoFinisceLaScelta},
    {"a real double click on the first empty place leaves the chosen card in",
     doppioClicSulPrimoPostoVuotoLasciaLaCarta},
    {"a closed window offers no action and runs none", unaFinestraChiusaNonFaNiente},
    {"every pot place is named", ogniPostoHaUnNome},
    {"a focused box that hides in a window behind passes the focus on", ilFuocoPassaAncheConLaFinestraDietro},
    {"after click-to-choose the status line names the chosen card", laRigaDiStatoDiceLaCartaScelta},
    {"the hidden help button offers no press", ilBottoneDAiutoNascostoNonSiPreme},
};

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void tabGoesThroughButtonsThenControls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("round");
        const QStringList uno = {"AniPushButton2", "AniPushButton5", "AniPushButton1", "AniPushButton4"};
        QTest::newRow("In viaggio, question 1: nine boxes")
            << "uno1" << uno + nomi("Label3", {0, 1, 2, 3, 4, 5, 6, 7, 8});
        QTest::newRow("In viaggio, question 2: the hidden boxes skipped")
            << "uno2" << uno + nomi("Label3", {0, 1, 2, 3});
        QTest::newRow("Fattori climatici: the hidden help skipped")
            << "due" << QStringList{"AniPushButton1", "AniPushButton5", "AniPushButton2", "AniPushButton4"}
                          + nomi("Label3", {0, 1, 2, 3, 4, 5, 6});
        QTest::newRow("Fattori climatici: the help once shown")
            << "due+aiuto"
            << QStringList{"AniPushButton1", "AniPushButton5", "AniPushButton2", "AniPushButton3", "AniPushButton4"}
                   + nomi("Label3", {0, 1, 2, 3, 4, 5, 6});
        // Left column top to bottom, then the right one; then the pot.
        QTest::newRow("Ingredienti: cards, then places")
            << "tre" << QStringList{"AniPushButton2", "AniPushButton5", "AniPushButton1", "AniPushButton4"}
                          + nomi("picOption", {0, 7, 2, 8, 10, 5, 6, 4, 9, 3, 11, 1})
                          + nomi("LblIngr", {0, 1, 2, 3, 4, 5, 6});
    }

    void tabGoesThroughButtonsThenControls()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, round);
        std::unique_ptr<ui::Form> form;
        if (window.startsWith("uno")) {
            auto uno = std::make_unique<inviaggio::FrmUno>();
            // The other question done: the next draw can only bring this one.
            uno->problemi().segnaFatto(window == "uno1" ? 2 : 1);
            uno->NuovoProblemaUno();
            form = std::move(uno);
        } else if (window.startsWith("due")) {
            form = std::make_unique<fattori::FrmDue>();
            if (window.endsWith("aiuto"))
                form->button("AniPushButton3")->show();
        } else {
            form = std::make_unique<ingredienti::FrmTre>();
        }
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));

        // The first focus stays where it always was; Tab meets each control once, Shift+Tab
        // goes the same way back.
        QCOMPARE(giroDelFuoco(Qt::Key_Tab), round);
        QStringList back = round.mid(1);
        std::reverse(back.begin(), back.end());
        QCOMPARE(giroDelFuoco(Qt::Key_Backtab), QStringList{round.first()} + back);
    }

    void inViaggioPlayedWithKeysAlone()
    {
        test::FakeMessages fake;
        auto w = apri(new inviaggio::FrmUno);
        w->problemi().segnaFatto(2);
        w->NuovoProblemaUno();
        QCOMPARE(w->problemi().ProblemaCorrente, int16_t(1));

        // Temperatura, Precipitazioni, Venti: Tab to the first box, arrows between the others.
        QVERIFY(tabFino("Label3(1)"));
        premi(Qt::Key_Space);
        for (int i = 0; i < 3; ++i)
            premi(Qt::Key_Down);
        QCOMPARE(test::focusName(), QStringLiteral("Label3(4)"));
        premi(Qt::Key_Return);
        // A wrong box marked and unmarked again with the same key.
        premi(Qt::Key_Down);
        premi(Qt::Key_Space);
        QVERIFY(w->label("Label9", 5)->isVisible());
        premi(Qt::Key_Space);
        QVERIFY(w->label("Label9", 5)->isHidden());
        premi(Qt::Key_Down);
        premi(Qt::Key_Down);
        premi(Qt::Key_Enter);
        QCOMPARE(test::visibleIndices(w.get(), "Label9"), (QList<int>{1, 4, 7}));

        QVERIFY(tabFino("AniPushButton1"));
        premi(Qt::Key_Space);
        QVERIFY(w->label("Label4")->caption().startsWith(kEccezionale));
        QCOMPARE(quiz().NumCorretti, int16_t(1));
        QVERIFY(fake.shown().isEmpty());
    }

    void fattoriPlayedWithKeysAlone()
    {
        test::FakeMessages fake;
        auto w = apri(new fattori::FrmDue);
        const int p = w->problemi().ProblemaCorrente;
        QVERIFY(p >= 1 && p <= 7);
        const QString giusta = ui::controlName("Label3", kGiustaFattori[p]);

        // A wrong box first: choosing another moves the one mark, as a click does.
        const QString sbagliata = ui::controlName("Label3", (kGiustaFattori[p] + 1) % 7);
        QVERIFY(tabFino(sbagliata));
        premi(Qt::Key_Space);
        QVERIFY(tabFino(giusta));
        premi(Qt::Key_Space);
        QCOMPARE(test::visibleIndices(w.get(), "Label9"), QList<int>{kGiustaFattori[p]});

        QVERIFY(tabFino("AniPushButton1"));
        premi(Qt::Key_Return);  // the button shows itself pressed for a moment, then clicks
        QTRY_COMPARE(w->label("Label4")->caption(), kEccezionale);
        QCOMPARE(w->label("Label7", 0)->caption(), QStringLiteral("1"));
        QVERIFY(w->picture("Image3")->isVisible());
    }

    void potFilledWithKeysAlone()
    {
        test::FakeMessages fake;
        auto w = apri(new ingredienti::FrmTre);
        // Walk the cards with the arrows; Space on each of the seven ingredients of a climate.
        QVERIFY(tabFino("picOption(0)"));
        for (int step = 0; step < 12; ++step) {
            const QString name = test::focusName();
            const int card = name.mid(10, name.size() - 11).toInt();
            if (card <= 6)
                premi(Qt::Key_Space);
            premi(Qt::Key_Down);
        }
        QCOMPARE(test::focusName(), QStringLiteral("LblIngr(0)"));
        QStringList pot;
        for (int k = 0; k < 7; ++k)
            pot << w->label("LblIngr", k)->caption();
        QCOMPARE(pot, (QStringList{"Altitudine", "Vicinanza al mare", "Esposizione al sole", "Copertura vegetale",
                                   "Catene montuose", "Distanza dal mare", "Latitudine"}));
        // Someone who cannot see the pot hears each ingredient go in, and a full pot.
        QCOMPARE(annuncio(w.get())->text(), QStringLiteral("Latitudine nel pentolone"));
        QCOMPARE(annuncio(w.get())->count(), 7);
        w->mettiNelPentolone(9);
        QCOMPARE(annuncio(w.get())->text(), QStringLiteral("Il pentolone è pieno"));
        QCOMPARE(w->label("LblIngr", 6)->caption(), QStringLiteral("Latitudine"));

        // Delete takes one out of a place, Space puts the card back in through the pot.
        premi(Qt::Key_Delete);
        QCOMPARE(w->label("LblIngr", 0)->caption(), QString());
        QVERIFY(tabFino("picOption(0)"));
        premi(Qt::Key_Space);
        QCOMPARE(w->label("LblIngr", 0)->caption(), QStringLiteral("Altitudine"));

        QVERIFY(tabFino("AniPushButton1"));
        premi(Qt::Key_Space);
        QCOMPARE(w->label("Label4")->caption(), QStringLiteral("Eccezionale!!!"));
        QVERIFY(fake.shown().isEmpty());

        // Enter on a filled place empties it too; on an empty place it does nothing at all.
        QVERIFY(tabFino("LblIngr(3)"));
        premi(Qt::Key_Enter);
        QCOMPARE(w->label("LblIngr", 3)->caption(), QString());
        QCOMPARE(quiz().Controllato, state::NO);
        w->picture("Image3")->show();
        premi(Qt::Key_Enter);
        QVERIFY(w->picture("Image3")->isVisible());
    }

    void aClickOrATapChoosesACardAndTheNextPutsItIn()
    {
        test::FakeMessages fake;
        auto w = apri(new ingredienti::FrmTre);
        QPointingDevice* finger = QTest::createTouchDevice();
        w->setDragHook([](QDrag*) {});  // the drag a press starts ends where it began
        ui::Picture* vulcani = w->picture("picOption", 7);
        ui::Picture* pentola = w->picture("Image2");

        test::clickControl(vulcani);
        QCOMPARE(w->cartaScelta(), 7);
        QVERIFY(vulcani->isSelected());
        QVERIFY(statoAccessibile(vulcani).selected);
        test::clickControl(pentola);
        QCOMPARE(w->label("LblIngr", 0)->caption(), QStringLiteral("Vulcani"));
        QCOMPARE(w->cartaScelta(), -1);
        QVERIFY(!vulcani->isSelected());
        // Used up: another click on the pot puts nothing in.
        test::clickControl(pentola);
        QCOMPARE(w->label("LblIngr", 1)->caption(), QString());

        // A click on a place goes to the first empty place, as a drop there would.
        test::clickControl(w->picture("picOption", 0));
        test::clickControl(w->label("LblIngr", 5));
        QCOMPARE(w->label("LblIngr", 1)->caption(), QStringLiteral("Altitudine"));

        // Another card replaces the choice; Escape cancels it.
        test::clickControl(w->picture("picOption", 1));
        test::clickControl(w->picture("picOption", 2));
        QCOMPARE(w->cartaScelta(), 2);
        QVERIFY(!w->picture("picOption", 1)->isSelected());
        premi(Qt::Key_Escape);
        QCOMPARE(w->cartaScelta(), -1);
        test::clickControl(pentola);
        QCOMPARE(w->label("LblIngr", 2)->caption(), QString());

        // A press that moves before letting go is a drag, not a choice.
        w->setDragHook([](QDrag*) { QCursor::setPos(QCursor::pos() + QPoint(40, 0)); });
        test::clickControl(w->picture("picOption", 3));
        QCOMPARE(w->cartaScelta(), -1);

        // The same with a finger: tap the card, tap the pot.
        const auto tap = [&](const ui::Element* e) {
            const QPoint at = e->geometry().center();
            QTest::touchEvent(w.get(), finger).press(0, at, w.get());
            QTest::touchEvent(w.get(), finger).release(0, at, w.get());
        };
        tap(w->picture("picOption", 6));
        QCOMPARE(w->cartaScelta(), 6);
        tap(pentola);
        QCOMPARE(w->label("LblIngr", 2)->caption(), QStringLiteral("Copertura vegetale"));
        QCOMPARE(w->cartaScelta(), -1);
    }

    void aDragFromAChosenCardIsADrag()
    {
        test::FakeMessages fake;
        auto w = apri(new ingredienti::FrmTre);
        ui::Label* posto3 = w->label("LblIngr", 3);
        // The hook plays the drop a real drag would end with, on place 3.
        w->setDragHook([&](QDrag* d) {
            const QPoint p = posto3->geometry().center();
            QDragEnterEvent enter(p, Qt::CopyAction, d->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.get(), &enter);
            QDropEvent drop(QPointF(p), Qt::CopyAction, d->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.get(), &drop);
        });
        w->scegliCarta(4);
        test::clickControl(w->picture("picOption", 4));
        QCOMPARE(w->label("LblIngr", 0)->caption(), QStringLiteral("Catene montuose"));
        QCOMPARE(w->cartaScelta(), -1);
    }

    void screenReaderActionsPlayAsTheMouseDoes()
    {
        test::FakeMessages fake;
        auto due = apri(new fattori::FrmDue);
        ui::Label* box = due->label("Label3", 2);
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::RadioButton);
        QVERIFY(statoAccessibile(box).checkable);
        QVERIFY(!statoAccessibile(box).checked);
        azione(box);
        QVERIFY(due->label("Label9", 2)->isVisible());
        QVERIFY(statoAccessibile(box).checked);
        QCOMPARE(quiz().Controllato, state::NO);
        azione(box);
        QVERIFY(due->label("Label9", 2)->isHidden());
        QVERIFY(!statoAccessibile(box).checked);
        const int p = due->problemi().ProblemaCorrente;
        azione(due->label("Label3", kGiustaFattori[p]));
        azione(due->button("AniPushButton1"));  // a button's press shows for a moment, then clicks
        QTRY_COMPARE(due->label("Label4")->caption(), kEccezionale);
        due.reset();

        auto uno = apri(new inviaggio::FrmUno);
        QCOMPARE(QAccessible::queryAccessibleInterface(uno->label("Label3", 0))->role(), QAccessible::CheckBox);
        // Hidden boxes offer no action.
        uno->problemi().segnaFatto(1);
        uno->NuovoProblemaUno();
        QVERIFY(azioni(uno->label("Label3", 6))->actionNames().isEmpty());
        uno.reset();

        auto tre = apri(new ingredienti::FrmTre);
        ui::Label* posto0 = tre->label("LblIngr", 0);
        QVERIFY(azioni(posto0)->actionNames().isEmpty());  // nothing to take out
        QAccessibleActionInterface* carta = azioni(tre->picture("picOption", 8));
        QCOMPARE(carta->actionNames(), QStringList{"metti nel pentolone"});
        QCOMPARE(QAccessible::queryAccessibleInterface(tre->picture("picOption", 8))->text(QAccessible::Name),
                 QStringLiteral("Presenza di animali"));
        for (int card : {8, 8, 0, 1, 2, 3, 4})
            azione(tre->picture("picOption", card));
        QCOMPARE(posto0->caption(), QStringLiteral("Presenza di animali"));
        QCOMPARE(azioni(posto0)->actionNames(), QStringList{"togli dal pentolone"});

        // Colours in words: a repeated ingredient is "ripetuto", a wrong one "sbagliato".
        azione(tre->button("AniPushButton1"));
        QTRY_COMPARE(posto0->colour(), QColor(255, 0, 0));
        QCOMPARE(QAccessible::queryAccessibleInterface(posto0)->text(QAccessible::Description), "ripetuto");
        azione(tre->label("LblIngr", 1));  // the second animal out, as a double click does
        QCOMPARE(tre->label("LblIngr", 1)->caption(), QString());
        azione(tre->picture("picOption", 5));
        azione(tre->button("AniPushButton1"));
        QTRY_COMPARE(posto0->colour(), QColor(255, 255, 0));
        QCOMPARE(QAccessible::queryAccessibleInterface(posto0)->text(QAccessible::Description), "sbagliato");
        QCOMPARE(QAccessible::queryAccessibleInterface(tre->label("LblIngr", 2))->text(QAccessible::Description),
                 QString());
        azione(tre->label("LblIngr", 2));
        QCOMPARE(QAccessible::queryAccessibleInterface(tre->label("LblIngr", 2))->text(QAccessible::Description),
                 QStringLiteral("vuoto"));
        QCOMPARE(tre->label("Label4")->caption().section(QChar(13), 0, 0), QStringLiteral("Bene !!!"));
    }

    void verdictsAndNewQuestionsAreAnnounced()
    {
        test::FakeMessages fake;
        auto w = apri(new fattori::FrmDue);
        QVERIFY(!annuncio(w.get()) || annuncio(w.get())->count() == 0);

        // "Controlla" with nothing marked: told by the message box, nothing announced.
        w->AniPushButton1_Click();
        QCOMPARE(fake.shown().size(), 1);
        QVERIFY(!annuncio(w.get()) || annuncio(w.get())->count() == 0);

        const int p = w->problemi().ProblemaCorrente;
        w->Label3_Click(kGiustaFattori[p]);
        w->AniPushButton1_Click();
        QVERIFY(annuncio(w.get()));
        QCOMPARE(annuncio(w.get())->text(), kEccezionale);
        QVERIFY(annuncio(w.get())->isShown());
        QCOMPARE(QAccessible::queryAccessibleInterface(w->announcement())->role(), QAccessible::Notification);
        // Pressed again: "Già fatta" is news too, even when the status line repeats itself.
        w->AniPushButton1_Click();
        w->AniPushButton1_Click();
        QCOMPARE(annuncio(w.get())->text(), QStringLiteral("Già fatta"));
        QCOMPARE(annuncio(w.get())->count(), 3);

        w->AniPushButton2_Click();  // "cambia": the new factor's name
        const int nuovo = w->problemi().ProblemaCorrente;
        QCOMPARE(annuncio(w.get())->text(), w->label("LBLProblema", nuovo - 1)->caption());
        w->AniPushButton5_Click();
        QCOMPARE(annuncio(w.get())->text(), QStringLiteral("Ricominciamo"));

        // The whole set done: its end is told.
        for (int k = 1; k <= 7; ++k)
            w->problemi().segnaFatto(k);
        w->AniPushButton2_Click();
        QCOMPARE(annuncio(w.get())->text(), QStringLiteral("Complimenti li hai fatti tutti"));

        // A screen reader finds the news among the window's children.
        QAccessibleInterface* form = QAccessible::queryAccessibleInterface(w.get());
        QVERIFY(form->indexOfChild(QAccessible::queryAccessibleInterface(w->announcement())) >= 0);

        // Multi-line verdicts are told line by line.
        auto uno = apri(new inviaggio::FrmUno);
        uno->problemi().segnaFatto(2);
        uno->NuovoProblemaUno();
        for (int k : {1, 4, 7})
            uno->Label3_Click(k);
        uno->AniPushButton1_Click();
        QCOMPARE(annuncio(uno.get())->text(),
                 QStringLiteral("Eccezionale !!!\nIl clima è un insieme di fattori:\nTemperatura, precipitazioni e venti"));
    }

    void theFocusMarkShowsOnceAndAroundTheFocusedControl()
    {
        auto w = apri(new fattori::FrmDue);
        const QColor ring(0, 64, 208);
        // Ring pixels along the top edge of a control, where no neighbour's ring reaches.
        const auto ringPixels = [&](const ui::Element* e) {
            const QImage img = w->grab().toImage();
            const qreal dpr = img.devicePixelRatio();
            QRect area = w->markArea(e);
            area.setBottom(e->y() - 1);
            int n = 0;
            for (int y = int(area.top() * dpr); y < int((area.bottom() + 1) * dpr); ++y)
                for (int x = int(area.left() * dpr); x < int((area.right() + 1) * dpr); ++x)
                    n += img.valid(x, y) && img.pixelColor(x, y) == ring;
            return n;
        };
        ui::Label* box = w->label("Label3", 0);
        QCOMPARE(ringPixels(box), 0);
        QVERIFY(tabFino("Label3(0)"));
        // A ring 3 pixels thick: three rows of it along the whole top edge.
        QVERIFY2(ringPixels(box) >= 3 * box->width(), qPrintable(QString::number(ringPixels(box))));
        // The caption is not covered: the ring lies outside the box.
        const QImage img = w->grab().toImage();
        for (int x = box->x(); x <= box->geometry().right(); ++x)
            QVERIFY(img.pixelColor(int(x * img.devicePixelRatio()), int((box->y() + 2) * img.devicePixelRatio())) != ring);
        QVERIFY(!w->button("AniPushButton1")->hasFocus());
        QVERIFY(statoAccessibile(box).focused);
        QCOMPARE(QAccessible::queryAccessibleInterface(w.get())->focusChild()->object(), box);

        premi(Qt::Key_Down);
        QCOMPARE(ringPixels(box), 0);
        QVERIFY(ringPixels(w->label("Label3", 1)) > 0);
        // Back on a button: only the button's own mark.
        QVERIFY(tabFino("AniPushButton1"));
        QCOMPARE(ringPixels(w->label("Label3", 1)), 0);
        QVERIFY(w->focusElement() == nullptr);
    }

    void sequencesEndAsTheMouseWould_data()
    {
        QTest::addColumn<int>("sequenza");
        for (int i = 0; i < int(std::size(kSequenze)); ++i)
            QTest::newRow(kSequenze[i].nome) << i;
    }

    void sequencesEndAsTheMouseWould()
    {
        QFETCH(int, sequenza);
        test::FakeMessages fake;
        kSequenze[sequenza].gioca();
    }

    void aFocusedControlThatHidesPassesTheFocusOn()
    {
        auto w = apri(new inviaggio::FrmUno);
        w->problemi().segnaFatto(2);
        w->NuovoProblemaUno();
        QVERIFY(tabFino("Label3(8)"));
        // Question 2 shows four boxes: the focus cannot stay on a hidden one.
        w->problemi().crea(2);
        w->problemi().segnaFatto(1);
        w->NuovoProblemaUno();
        QVERIFY(w->label("Label3", 8)->isHidden());
        QVERIFY(test::focusName() != QStringLiteral("Label3(8)"));
        QVERIFY(QApplication::focusWidget() != nullptr);
        premi(Qt::Key_Space);  // nothing hidden reacts
        QVERIFY(w->label("Label9", 8)->isHidden());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
