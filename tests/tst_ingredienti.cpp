/*
 * Drives the ingredients window through its public controls and handlers and checks what it shows:
 * card layout and stacking, cursors, drag and touch input, filling and emptying the seven-place
 * pot, the check button's verdicts and the shared quiz counters. Every test gets a fresh window
 * from createFrmTre and a fresh FakeMessages in init, and cleanup destroys the window before the
 * fake. Helper methods turn test data into user actions. A card press is caught by the drag hook
 * instead of running a native drag loop, and lascia then delivers the enter and drop events that
 * drag would have produced. Results are read back through the window's labels and pictures and
 * through the global quiz state.
 */
#include "activities/ingredienti/frmtre.h"
#include "state/quizstate.h"
#include "support/driver.h"
#include "support/fakemessages.h"
#include "ui/svgcache.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QPointingDevice>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

using namespace nimbra;
using ingredienti::FrmTre;
using test::FakeMessages;

namespace {

// Caption of each card, indexed by card number; the check tests treat cards 0 to 6 as the right
// ingredients and 7 to 11 as wrong ones.
const QStringList kNomi = {
    "Altitudine",          "Latitudine",          "Vicinanza al mare",    "Distanza dal mare",
    "Catene montuose",     "Esposizione al sole", "Copertura vegetale",   "Vulcani",
    "Presenza di animali", "Vie di comunicazione", "Vicinanza ai fiumi",  "Longitudine",
};

constexpr QRgb C = qRgb(0, 255, 255);  // cyan: not judged, or right
constexpr QRgb R = qRgb(255, 0, 0);    // red: found twice
constexpr QRgb Y = qRgb(255, 255, 0);  // yellow: wrong

using Colori = QList<QRgb>;

} // namespace

// Each private slot below is one test; QtTest calls init before and cleanup after every one,
// including once per data row.
class TestIngredienti : public QObject {
    Q_OBJECT

    std::unique_ptr<FrmTre> m_frm;
    // Optional so that init can build a new fake for each test and cleanup can drop it once the
    // window is gone.
    std::optional<FakeMessages> m_msg;
    // What each drag the window would have run carried (the drag object itself is disposed of).
    struct Trascinamento {
        QObject* source;
        QStringList formats;
        QPixmap pixmap;
    };
    // Filled by the drag hook set in init and cleared there; tests use its size to tell whether a
    // press started a drag at all.
    QList<Trascinamento> m_drags;

    FrmTre* frm() { return m_frm.get(); }
    // Place k of the pot, 0 to 6; pentola and colori read all seven.
    ui::Label* posto(int k) { return m_frm->label("LblIngr", k); }
    // Card i, 0 to 11, the draggable picture whose name is kNomi[i].
    ui::Picture* carta(int i) { return m_frm->picture("picOption", i); }
    QString stato() { return m_frm->label("Label4")->caption(); }
    // The four counter labels in order: the first two are running totals and the last two count
    // the latest check. For example, aCorrectedPotIsJudgedAfreshInFull sees 6 and then 13 right in
    // total, with 7 right in the second check.
    QStringList contatori()
    {
        QStringList c;
        for (int i = 0; i < 4; ++i)
            c << m_frm->label("Label7", i)->caption();
        return c;
    }
    QStringList pentola()
    {
        QStringList p;
        for (int k = 0; k < 7; ++k)
            p << posto(k)->caption();
        return p;
    }
    Colori colori()
    {
        Colori c;
        for (int k = 0; k < 7; ++k)
            c << posto(k)->colour().rgb();
        return c;
    }
    int faccia()
    {
        // isVisible is false for every picture of a window not yet shown, so tests that read the
        // face call mostra first.
        const bool s = m_frm->picture("Image3")->isVisible(), f = m_frm->picture("Image4")->isVisible();
        // Face code from the two pictures: 3 for Image3 alone, 4 for Image4 alone, 34 for both, 0
        // for neither.
        return s && f ? 34 : s ? 3 : f ? 4 : 0;
    }

    // Lets a drag of this window's own cards go over a target: the drop events the window
    // system delivers at the end of a real drag.
    void lascia(const ui::Element* target)
    {
        // The payload is only "0": the ingredient that lands is the one remembered by the last
        // card press. dropFillsTheFirstEmptyPlace shows this by pressing card 3 and then dropping.
        std::unique_ptr<QMimeData> data(ui::makeDragData(frm(), ingredienti::kTipoIngrediente, "0"));
        const QPoint p = target->geometry().center();
        // Both events go to the window, not to the target, so the window must hit-test the point
        // itself; a failed QVERIFY returns from this helper only, and the caller carries on.
        QDragEnterEvent enter(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frm(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(p), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frm(), &drop);
        QVERIFY(drop.isAccepted());
    }

    // A child's move: press the card (the drag stops at the hook), let go on the pot.
    void metti(int card)
    {
        // Press and release on the card only remember it and record a hooked drag; the drop on the
        // pot then puts it into the first empty place.
        QTest::mousePress(frm(), Qt::LeftButton, {}, carta(card)->pos() + QPoint(20, 20));
        QTest::mouseRelease(frm(), Qt::LeftButton, {}, carta(card)->pos() + QPoint(20, 20));
        lascia(m_frm->picture("Image2"));
    }
    // Fills the pot place by place; -1 leaves a place empty (filled, then double-clicked out).
    void riempi(const QList<int>& cards)
    {
        // All cards go in first, and the marked places are emptied only afterwards. A drop fills
        // the first empty place, so emptying one inside this loop would let the next card refill
        // it. Example: {-1, 0, 1, 2, 3, 4, 5} puts Longitudine (card 11) in place 0 and fills
        // places 1 to 6, then double-clicks place 0 empty.
        for (int card : cards)
            metti(card < 0 ? 11 : card);
        for (int k = 0; k < cards.size(); ++k)
            if (cards[k] < 0)
                test::doubleClickControl(posto(k));
    }
    void controlla() { test::clickControl(m_frm->button("AniPushButton1")); }
    void mostra()
    {
        m_frm->show();
        // Needed wherever a test reads visibility, focus or pixels.
        QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    }
    // A press on a card with the given button (the drag it starts stops at the hook).
    void premi(int card, Qt::MouseButton button = Qt::LeftButton)
    {
        // Unlike metti, nothing is dropped: the card is only remembered and one drag is recorded.
        QTest::mousePress(frm(), button, {}, carta(card)->pos() + QPoint(5, 5));
    }
    void muoviSu(const ui::Element* e)
    {
        const QPointF at = e->pos() + QPointF(10, 10);
        // A plain move with no button held, 10 px inside the element's top-left corner, like a
        // pointer hovering over it.
        QMouseEvent move(QEvent::MouseMove, at, frm()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(frm(), &move);
    }

private slots:
    void init()
    {
        // Whatever another activity left behind, opening this one starts from zero.
        state::quiz() = {5, 6, 7, 8, 9, state::SI};
        m_msg.emplace();
        // qobject_cast yields null if the factory returns some other kind of window, which the
        // QVERIFY below then reports.
        m_frm.reset(qobject_cast<FrmTre*>(ingredienti::createFrmTre()));
        QVERIFY(m_frm);
        m_drags.clear();
        // With the hook set, a drag started by a press stops here, so presses return at once and
        // each one leaves an entry in m_drags.
        m_frm->setDragHook([this](QDrag* d) { m_drags << Trascinamento{d->source(), d->mimeData()->formats(), d->pixmap()}; });
    }
    void cleanup()
    {
        // The window goes first, so nothing it does while being destroyed can reach a fake that is
        // already gone.
        m_frm.reset();
        m_msg.reset();
    }

    // ------------------------------------------------------------ the window

    void opensWithAnEmptyPotAndZeroScore()
    {
        QCOMPARE(frm()->windowTitle(), QStringLiteral("Gli ingredienti del clima"));
        QVERIFY(!frm()->windowIcon().isNull());
        QCOMPARE(frm()->size(), QSize(714, 492));
        QCOMPARE(pentola(), QStringList(7, QString()));
        QCOMPARE(colori(), Colori(7, C));
        QCOMPARE(stato(), QStringLiteral("Trascina nel pentolone l'ingrediente giusto"));
        QCOMPARE(contatori(), QStringList({"0", "0", "0", "0"}));
        mostra();
        QCOMPARE(faccia(), 0);
        QVERIFY(!frm()->button("AniPushButton3")->isVisible());
        const state::QuizState& q = state::quiz();
        QCOMPARE(q.Controllato, state::NO);
        // After init's non-zero values, the four counts and the run of errors must add up to zero.
        QCOMPARE(q.NumCorretti + q.NumErrati + q.NumGiustiParziali + q.NumErratiParziali + q.ErroriDiFila, 0);
        QVERIFY(frm()->IngredienteTrascinato().isEmpty());
    }

    void keyboardOrderStartsOnCambia()
    {
        mostra();
        frm()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm()));
        // Focus starts on AniPushButton2; Tab then walks through buttons 5, 1 and 4 before
        // reaching the first card.
        QCOMPARE(QApplication::focusWidget(), frm()->button("AniPushButton2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), frm()->button("AniPushButton5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), frm()->button("AniPushButton1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), frm()->button("AniPushButton4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(test::focusName(), QStringLiteral("picOption(0)"));
    }

    void cardsStandInTheirColumnsAndRows_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<QRect>("picture");
        QTest::addColumn<QRect>("name");
        // twips / 15: left column picture 400, name 456; right column 568, 624; rows 48 px apart.
        const int col[12] = {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1};
        const int row[12] = {0, 5, 2, 3, 1, 5, 0, 1, 3, 2, 4, 4};
        for (int i = 0; i < 12; ++i)
            QTest::addRow("%d %s", i, qPrintable(kNomi[i]))
                << i << QRect(col[i] ? 568 : 400, 96 + 48 * row[i], 51, 47)
                << QRect(col[i] ? 624 : 456, 104 + 48 * row[i], 89, 41);
    }
    void cardsStandInTheirColumnsAndRows()
    {
        QFETCH(int, card);
        QFETCH(QRect, picture);
        QFETCH(QRect, name);
        QCOMPARE(carta(card)->geometry(), picture);
        // Each card shows the SVG resource numbered after it.
        QCOMPARE(carta(card)->picture(), QStringLiteral(":/assets/ingr_%1.svg").arg(card));
        ui::Label* nome = frm()->label("LblIngredienti", card);
        QCOMPARE(nome->geometry(), name);
        QCOMPARE(nome->caption(), kNomi[card]);
        QCOMPARE(nome->colour().rgb(), qRgb(0, 128, 0));
    }

    void drawingOrderPutsNamesOverThePotAndCardsOnTop()
    {
        // Children are painted in list order, so one with a later index is drawn over one with an
        // earlier index.
        const QObjectList order = frm()->children();
        auto at = [&](QObject* w) { return order.indexOf(w); };
        ui::Picture* pot = frm()->picture("Image2");
        ui::Picture* pencil = frm()->picture("Image1", 99);
        QVERIFY(at(frm()->label("Label1", 0)) < at(pot));
        QVERIFY(at(pot) < at(pencil));
        for (int k = 0; k < 7; ++k)
            QVERIFY(at(pencil) < at(posto(k)));
        // Label7(3), the last counter label, comes before every card, so all twelve cards are
        // drawn on top.
        for (int i = 0; i < 12; ++i)
            QVERIFY(at(frm()->label("Label7", 3)) < at(carta(i)));
        // The grid is behind everything: painted by the window itself.
        QCOMPARE(frm()->paper().size(), size_t(59));

        // Pixels: a name dropped into place 0 shows in cyan over the pot.
        mostra();
        // Counts only pixels exactly equal to C; blended or other shades are not counted.
        auto cyanIn = [&](const QRect& r) {
            const QImage img = frm()->grab(r).toImage();
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += img.pixel(x, y) == C;
            return n;
        };
        QCOMPARE(cyanIn(posto(0)->geometry()), 0);
        metti(0);
        // More than 20 cyan pixels means the name of card 0 was painted in place 0, above the pot.
        QVERIFY(cyanIn(posto(0)->geometry()) > 20);
    }

    void handOverCardsZeroToSevenArrowOverTheRest_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<bool>("hand");
        // Cards 0 to 7 show the hand cursor, 8 to 11 the arrow.
        for (int i = 0; i < 12; ++i)
            QTest::addRow("%d", i) << i << (i <= 7);
    }
    void handOverCardsZeroToSevenArrowOverTheRest()
    {
        QFETCH(int, card);
        QFETCH(bool, hand);
        // The pointer over the card, after it has been over a hand card and over bare paper.
        muoviSu(carta(0));
        muoviSu(frm()->label("Label1", 0));
        QCOMPARE(frm()->cursor().shape(), Qt::ArrowCursor);
        muoviSu(carta(0));
        muoviSu(carta(card));
        const QCursor c = frm()->cursor();
        // A card without the hand has no cursor of its own, and the window's cursor is back to the
        // arrow.
        if (!hand) {
            QVERIFY(!carta(card)->cursor());
            QCOMPARE(c.shape(), Qt::ArrowCursor);
            return;
        }
        QCOMPARE(c.shape(), Qt::BitmapCursor);
        // Hot spot at the top-left of a pixmap that is 32 by 32 in logical pixels.
        QCOMPARE(c.hotSpot(), QPoint(0, 0));
        QCOMPARE(c.pixmap().deviceIndependentSize(), QSizeF(32, 32));
        // One cursor for all the hand cards.
        QCOMPARE(c.pixmap().cacheKey(), carta(0)->cursor()->pixmap().cacheKey());
    }

    // ------------------------------------------------------------ filling the pot

    void movingOverACardShowsItsName()
    {
        mostra();
        // All seven right, so the check leaves the success text in the status line.
        riempi({0, 1, 2, 3, 4, 5, 6});
        controlla();
        QCOMPARE(stato(), QStringLiteral("Eccezionale!!!"));
        // Moving over a card replaces even the verdict with the card's name, for wrong cards (11,
        // 7, 8) as well as for a right one (0).
        for (int i : {11, 0, 7, 8}) {
            muoviSu(carta(i));
            QCOMPARE(stato(), kNomi[i]);
        }
    }

    void anyButtonRemembersTheCardAndStartsItsDrag_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<Qt::MouseButton>("button");
        // Left, right and middle buttons all remember the card and start the same drag.
        QTest::newRow("left on Altitudine") << 0 << Qt::LeftButton;
        QTest::newRow("right on Vulcani") << 7 << Qt::RightButton;
        QTest::newRow("middle on Longitudine") << 11 << Qt::MiddleButton;
    }
    void anyButtonRemembersTheCardAndStartsItsDrag()
    {
        QFETCH(int, card);
        QFETCH(Qt::MouseButton, button);
        premi(card, button);
        QCOMPARE(frm()->IngredienteTrascinato(), kNomi[card]);
        // One press, one drag: the hook is called exactly once.
        QCOMPARE(m_drags.size(), 1);
        const Trascinamento& d = m_drags.first();
        QCOMPARE(d.source, static_cast<QObject*>(frm()));
        QCOMPARE(d.formats, QStringList{ingredienti::kTipoIngrediente});
        const QPixmap icon = d.pixmap;
        QCOMPARE(icon.deviceIndependentSize(), QSizeF(32, 32));
        // The drag icon must match the card's SVG drawn at 32 by 32 at the window's device pixel
        // ratio, pixel for pixel.
        const QPixmap expected = ui::svgPixmap(QStringLiteral(":/assets/ingr_%1.svg").arg(card), QSize(32, 32),
                                               frm()->devicePixelRatioF());
        QCOMPARE(icon.toImage(), expected.toImage());
        QTest::mouseRelease(frm(), button, {}, carta(card)->pos() + QPoint(5, 5));
        QCOMPARE(pentola(), QStringList(7, QString()));  // a press and release on the card puts nothing in
    }

    void dropFillsTheFirstEmptyPlace()
    {
        // Places 0 to 4 empty, 5 and 6 full: a drop on place 5 fills place 0.
        riempi({-1, -1, -1, -1, -1, 8, 9});
        // Remembers Catene montuose, which both drops below put in.
        premi(3);
        lascia(posto(5));
        QCOMPARE(pentola(), QStringList({kNomi[3], "", "", "", "", kNomi[8], kNomi[9]}));
        // The same card again: a second place, no complaint.
        lascia(frm()->picture("Image2"));
        QCOMPARE(pentola(), QStringList({kNomi[3], kNomi[3], "", "", "", kNomi[8], kNomi[9]}));
        // A repeated ingredient is judged only at the check: dropping it raises no message and
        // leaves the pot unchecked.
        QVERIFY(m_msg->shown().isEmpty());
        QCOMPARE(state::quiz().Controllato, state::NO);
    }

    void aFullPotTakesNoMore()
    {
        riempi({0, 1, 2, 3, 4, 5, 6});
        const QStringList full = pentola();
        const QString before = stato();
        // Remembers Vulcani; the drops on place 2 and on the pot are both ignored because no place
        // is empty.
        premi(7);
        lascia(posto(2));
        lascia(frm()->picture("Image2"));
        QCOMPARE(pentola(), full);
        QCOMPARE(stato(), before);  // the status line is left alone
        QVERIFY(m_msg->shown().isEmpty());
        // Double-clicking place 3 takes it out; the next drop goes there.
        test::doubleClickControl(posto(3));
        QCOMPARE(posto(3)->caption(), QString());
        // Place 3 is now the only empty one, so the drop on the pot lands there.
        lascia(frm()->picture("Image2"));
        QCOMPARE(posto(3)->caption(), kNomi[7]);
    }

    void onlyThePotAndItsPlacesTakeDrops()
    {
        // Collects the object names of the elements flagged to accept drops, such as LblIngr(3).
        QSet<QString> targets;
        for (ui::Element* e : frm()->elements())
            if (e->acceptDrops())
                targets << e->objectName();
        QSet<QString> expected{QStringLiteral("Image2")};
        for (int k = 0; k < 7; ++k)
            expected << QStringLiteral("LblIngr(%1)").arg(k);
        QCOMPARE(targets, expected);
        // No widget accepts drops itself: the window takes every drag event and decides by
        // element, which the loop below tests.
        for (QWidget* w : frm()->findChildren<QWidget*>())
            QVERIFY2(!w->acceptDrops(), qPrintable(w->objectName()));

        // Our own drag is refused everywhere else: over a card, the paper and a button.
        mostra();
        premi(0);
        std::unique_ptr<QMimeData> data(ui::makeDragData(frm(), ingredienti::kTipoIngrediente, "0"));
        // Points over card 5, over the paper at (3, 3) and over the check button; at each, both
        // the move and the drop are refused and the pot stays empty.
        for (const QPoint p : {carta(5)->geometry().center(), QPoint(3, 3), frm()->button("AniPushButton1")->geometry().center()}) {
            QDragMoveEvent move(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(frm(), &move);
            QVERIFY(!move.isAccepted());
            QDropEvent drop(QPointF(p), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(frm(), &drop);
            QVERIFY(!drop.isAccepted());
        }
        QCOMPARE(pentola(), QStringList(7, QString()));
    }

    void foreignDataChangesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        // Four kinds for each target: plain text, a file URL, an image, and our own MIME type in
        // data not built by makeDragData.
        for (const char* t : {"Image2", "LblIngr(4)"}) {
            QTest::addRow("%s text", t) << t << 0;
            QTest::addRow("%s file", t) << t << 1;
            QTest::addRow("%s picture", t) << t << 2;
            QTest::addRow("%s our type from outside", t) << t << 3;
        }
    }
    void foreignDataChangesNothing()
    {
        QFETCH(QString, target);
        QFETCH(int, kind);
        mostra();
        premi(0);  // a name is remembered: a wrongly taken drop would show
        auto* w = qobject_cast<ui::Element*>(frm()->control(target));
        QVERIFY(w);
        QMimeData data;
        switch (kind) {
        case 0: data.setText(QStringLiteral("Altitudine")); break;
        case 1: data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/ricetta.txt"))}); break;
        case 2: data.setImageData(QImage(8, 8, QImage::Format_RGB32)); break;
        // Same format and payload as lascia sends, yet the test expects a refusal: the format
        // alone does not make the drop acceptable.
        default: data.setData(ingredienti::kTipoIngrediente, "0"); break;
        }
        const QPoint p = w->geometry().center();
        // Offering copy as well as move makes no difference; the enter is refused, and so is the
        // drop sent after it.
        QDragEnterEvent enter(p, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frm(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(p), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frm(), &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(pentola(), QStringList(7, QString()));
        QVERIFY(m_msg->shown().isEmpty());
    }

    void aFingerDragsACardIntoThePot_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("liftOver");
        QTest::addColumn<QStringList>("pot");
        const QString e;
        // Lifting over the pot or over a place puts the card into the first empty place, which is
        // place 0 in both rows; lifting over the status line or over the card itself puts nothing
        // in.
        QTest::newRow("onto the pot") << 2 << "Image2" << QStringList({kNomi[2], e, e, e, e, e, e});
        QTest::newRow("onto place 6") << 9 << "LblIngr(6)" << QStringList({kNomi[9], e, e, e, e, e, e});
        QTest::newRow("onto the status line") << 2 << "Label4" << QStringList(7, e);
        QTest::newRow("back onto its card") << 5 << "picOption(5)" << QStringList(7, e);
    }
    void aFingerDragsACardIntoThePot()
    {
        QFETCH(int, card);
        QFETCH(QString, liftOver);
        QFETCH(QStringList, pot);
        mostra();
        QPointingDevice* finger = QTest::createTouchDevice();
        const QPoint from = test::centreInWindow(carta(card));
        // 3 px below the target's centre, still inside the target.
        const QPoint to = test::centreInWindow(qobject_cast<ui::Element*>(frm()->control(liftOver))) + QPoint(0, 3);
        // A touch press shows the card's name at once, along with a floating icon that follows the
        // finger.
        QTest::touchEvent(frm(), finger).press(0, from, frm());
        QCOMPARE(stato(), kNomi[card]);
        QWidget* icon = frm()->findChild<QWidget*>(QStringLiteral("iconaTocco"));
        QVERIFY(icon && icon->isVisible());
        // Two moves, halfway and then onto the target; the icon's position is checked after the
        // last one.
        QTest::touchEvent(frm(), finger).move(0, (from + to) / 2, frm());
        QTest::touchEvent(frm(), finger).move(0, to, frm());
        QCOMPARE(icon->pos() + QPoint(16, 16), to);  // centred under the finger
        QTest::touchEvent(frm(), finger).release(0, to, frm());
        // The release does the drop itself and hides the icon.
        QCOMPARE(pentola(), pot);
        QVERIFY(!icon->isVisible());
        QVERIFY(m_drags.isEmpty());  // no native drag loop for a finger
    }

    void doubleClickTakesAnIngredientOutAndAllowsANewCheck()
    {
        mostra();
        // Six right, with Vulcani in place 6; six right gives face code 3.
        riempi({0, 1, 2, 3, 4, 5, 7});
        controlla();
        QCOMPARE(faccia(), 3);
        const QStringList counters = contatori();
        const QString status = stato();
        // Taking Vulcani out turns the place cyan again, hides the face and clears the checked
        // flag, but leaves the status and counters as the check set them.
        test::doubleClickControl(posto(6));
        QCOMPARE(posto(6)->caption(), QString());
        QCOMPARE(posto(6)->colour().rgb(), C);
        QCOMPARE(faccia(), 0);
        QCOMPARE(state::quiz().Controllato, state::NO);
        QCOMPARE(stato(), status);
        QCOMPARE(contatori(), counters);

        // An empty place: the pot stays as it is, but a shown face goes and the flag clears.
        const QStringList pot = pentola();
        frm()->picture("Image4")->show();
        state::quiz().Controllato = state::SI;
        test::doubleClickControl(posto(6));
        QCOMPARE(pentola(), pot);
        QCOMPARE(faccia(), 0);
        QCOMPARE(state::quiz().Controllato, state::NO);
    }

    void cambiaEmptiesThePotButKeepsTheCounters()
    {
        mostra();
        // Vulcani sits in place 3 among six right ones: 6 right and 1 wrong, both in the totals
        // and in this check.
        riempi({0, 1, 2, 7, 3, 4, 5});
        controlla();
        QCOMPARE(contatori(), QStringList({"6", "1", "6", "1"}));
        // AniPushButton2 empties the pot and says so in the status line, but the counters stay.
        test::clickControl(frm()->button("AniPushButton2"));
        QCOMPARE(stato(), QStringLiteral("Proviamo ancora"));
        QCOMPARE(pentola(), QStringList(7, QString()));
        QCOMPARE(colori(), Colori(7, C));
        QCOMPARE(faccia(), 0);
        QCOMPARE(contatori(), QStringList({"6", "1", "6", "1"}));
        QCOMPARE(state::quiz().Controllato, state::NO);
        controlla();
        // The emptied pot then counts as missing ingredients.
        QCOMPARE(stato(), QStringLiteral("Ci vogliono sette ingredienti"));
    }

    // ------------------------------------------------------------ checking the pot

    void checkingThePot_data()
    {
        QTest::addColumn<QList<int>>("pot");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Colori>("colours");
        QTest::addColumn<int>("face");
        QTest::addColumn<QStringList>("counters");
        QTest::addColumn<int>("doppioni");

        // Message box texts break their lines with CR; the status strings defined below are single
        // lines.
        const QString mancano = QStringLiteral("Mancano alcuni ingredienti,\rne devi mettere sette");
        const QString doppio = QStringLiteral("Hai messo più di una volta\rlo stesso ingrediente");
        const QStringList zero{"0", "0", "0", "0"};
        const QString sette = QStringLiteral("Ci vogliono sette ingredienti");
        const QString stesso = QStringLiteral("Hai messo più di una volta lo stesso ingrediente");

        // Each row gives the places to fill (-1 for empty), the status, the message box text
        // (empty for none), the place colours, the face code, the counter captions and
        // NumDoppioni.
        QTest::newRow("empty pot") << QList<int>{-1, -1, -1, -1, -1, -1, -1} << sette << mancano
                                   << Colori(7, C) << 0 << zero << 0;
        QTest::newRow("place 0 empty") << QList<int>{-1, 0, 1, 2, 3, 4, 5} << sette << mancano << Colori(7, C)
                                       << 0 << zero << 0;
        // The duplicate takes precedence over the empty place 6: the duplicate verdict is given,
        // both copies are red and NumDoppioni is 1.
        QTest::newRow("same in 2 and 5, 6 empty")
            << QList<int>{0, 1, 2, 3, 4, 2, -1} << stesso << doppio << Colori{C, C, R, C, C, R, C} << 0 << zero << 1;
        // Three copies of Vulcani: all three are red and NumDoppioni is 2, one per extra copy.
        QTest::newRow("same in 0, 2 and 4")
            << QList<int>{7, 1, 7, 3, 7, 5, 6} << stesso << doppio << Colori{R, C, R, C, R, C, C} << 0 << zero << 2;
        // Any order of cards 0 to 6 is all right; on a first check the totals equal this check's
        // counts.
        QTest::newRow("seven right, shuffled")
            << QList<int>{6, 3, 0, 5, 1, 4, 2} << QStringLiteral("Eccezionale!!!") << QString() << Colori(7, C) << 3
            << QStringList{"7", "0", "7", "0"} << 0;
        // Each wrong card is yellow in its place; the wording differs for one, two and three
        // wrong.
        QTest::newRow("six right and Vulcani")
            << QList<int>{0, 1, 2, 7, 3, 4, 5}
            << QStringLiteral("Bene !!!\rne hai sbagliato solo uno\r"
                              "Fai doppio clic sull'ingrediente in pentola colorato diversamente ")
            << QString() << Colori{C, C, C, Y, C, C, C} << 3 << QStringList{"6", "1", "6", "1"} << 0;
        QTest::newRow("five right")
            << QList<int>{8, 0, 1, 2, 3, 4, 9}
            << QStringLiteral("Bene !!!\rne hai sbagliato due\r"
                              "Fai doppio clic sugli ingrediente in pentola colorato diversamente ")
            << QString() << Colori{Y, C, C, C, C, C, Y} << 3 << QStringList{"5", "2", "5", "2"} << 0;
        QTest::newRow("four right")
            << QList<int>{0, 8, 1, 9, 2, 10, 3}
            << QStringLiteral("Bene !!!\rma ne hai sbagliato tre\r"
                              "Fai doppio clic sugli ingrediente in pentola colorato diversamente ")
            << QString() << Colori{C, Y, C, Y, C, Y, C} << 3 << QStringList{"4", "3", "4", "3"} << 0;
        // Only three right: no "Bene" text, four yellow places, and face code 4 instead of 3.
        QTest::newRow("three right")
            << QList<int>{11, 0, 10, 1, 9, 2, 8} << QStringLiteral("Controlla bene!!!") << QString()
            << Colori{Y, C, Y, C, Y, C, Y} << 4 << QStringList{"3", "4", "3", "4"} << 0;
    }
    void checkingThePot()
    {
        QFETCH(QList<int>, pot);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(Colori, colours);
        QFETCH(int, face);
        QFETCH(QStringList, counters);
        QFETCH(int, doppioni);
        mostra();
        riempi(pot);
        controlla();

        QCOMPARE(stato(), status);
        // text() is the caption with each CR turned into LF, so "Bene !!!\rne..." shows on
        // separate lines.
        QCOMPARE(frm()->label("Label4")->text(), QString(status).replace(QChar(13), QChar(10)));
        if (message.isEmpty()) {
            QVERIFY(m_msg->shown().isEmpty());
        } else {
            // Exactly one message, shown as information under the application title.
            QCOMPARE(m_msg->texts(), QStringList{message});
            QCOMPARE(m_msg->shown().first().message.icon, ui::MsgIcon::Information);
            QCOMPARE(m_msg->shown().first().message.title, QStringLiteral("Nimbra"));
        }
        QCOMPARE(colori(), colours);
        QCOMPARE(faccia(), face);
        QCOMPARE(contatori(), counters);
        const state::QuizState& q = state::quiz();
        QCOMPARE(q.NumCorretti, int16_t(counters[0].toInt()));
        QCOMPARE(q.NumErrati, int16_t(counters[1].toInt()));
        QCOMPARE(q.NumGiustiParziali, int16_t(counters[2].toInt()));
        QCOMPARE(q.NumErratiParziali, int16_t(counters[3].toInt()));
        // The checks that raise a message are refused and leave the flag clear; a judged check
        // sets it.
        QCOMPARE(q.Controllato, message.isEmpty() ? state::SI : state::NO);
        QCOMPARE(int(frm()->NumDoppioni()), doppioni);
    }

    void aSecondCheckOnlySaysGiaFatta()
    {
        // Two wrong (cards 7 and 8): the first check judges the pot, and the second is refused as
        // already done, changing neither colours nor counters.
        riempi({0, 1, 2, 3, 7, 8, 4});
        controlla();
        const Colori colours = colori();
        const QStringList counters = contatori();
        controlla();
        QCOMPARE(stato(), QStringLiteral("Già fatta"));
        QCOMPARE(colori(), colours);
        QCOMPARE(contatori(), counters);
        QVERIFY(m_msg->shown().isEmpty());
    }

    void aCorrectedPotIsJudgedAfreshInFull()
    {
        mostra();
        riempi({0, 1, 2, 7, 3, 4, 5});
        // First check: 6 right, 1 wrong.
        controlla();
        test::doubleClickControl(posto(3));  // out with "Vulcani"
        // Place 3 is the only empty one, so card 6 lands there.
        metti(6);
        QCOMPARE(posto(3)->caption(), kNomi[6]);
        controlla();
        QCOMPARE(stato(), QStringLiteral("Eccezionale!!!"));
        // The second check counts 7 right and 0 wrong and adds them to the totals: 6 + 7 = 13 and
        // 1 + 0 = 1.
        QCOMPARE(contatori(), QStringList({"13", "1", "7", "0"}));
        QCOMPARE(colori(), Colori(7, C));
        QCOMPARE(faccia(), 3);
    }

    void aRefusedCheckKeepsTheLastCounts()
    {
        mostra();
        riempi({0, 1, 2, 7, 3, 4, 5});
        controlla();
        // Place 0 is left empty, so the next check is refused.
        test::doubleClickControl(posto(0));
        controlla();
        QCOMPARE(stato(), QStringLiteral("Ci vogliono sette ingredienti"));
        QCOMPARE(contatori(), QStringList({"6", "1", "6", "1"}));  // the displays keep the last check
        QCOMPARE(state::quiz().NumGiustiParziali, int16_t(0));      // the values were already cleared
        QCOMPARE(state::quiz().NumErratiParziali, int16_t(0));
        QCOMPARE(state::quiz().NumCorretti, int16_t(6));
        QCOMPARE(faccia(), 0);
    }

    void azzeraConteggioStartsOver()
    {
        mostra();
        riempi({0, 1, 2, 7, 3, 4, 5});
        controlla();
        // A run of errors that the reset must leave alone.
        state::quiz().ErroriDiFila = 4;
        // AniPushButton5 zeroes all four counts, empties the pot and hides AniPushButton3.
        test::clickControl(frm()->button("AniPushButton5"));
        QCOMPARE(contatori(), QStringList({"0", "0", "0", "0"}));
        QCOMPARE(pentola(), QStringList(7, QString()));
        QCOMPARE(colori(), Colori(7, C));
        QCOMPARE(faccia(), 0);
        QVERIFY(!frm()->button("AniPushButton3")->isVisible());
        QCOMPARE(stato(), QStringLiteral("Ricominciamo"));
        const state::QuizState& q = state::quiz();
        QCOMPARE(q.Controllato, state::NO);
        QCOMPARE(q.NumCorretti + q.NumErrati + q.NumGiustiParziali + q.NumErratiParziali, 0);
        QCOMPARE(q.ErroriDiFila, int16_t(4));
        // An empty pot after the reset is refused with the missing-ingredients message.
        controlla();
        QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("Mancano alcuni ingredienti,\rne devi mettere sette")});
    }

    void countersStopAt32767()
    {
        // Two below and one below the int16_t maximum.
        state::quiz().NumCorretti = 32765;
        state::quiz().NumErrati = 32766;
        riempi({0, 8, 1, 9, 2, 10, 3});
        controlla();
        // 32765 + 4 right and 32766 + 3 wrong would both reach 32769; both totals stop at 32767,
        // while this check's counts still show 4 and 3.
        QCOMPARE(state::quiz().NumCorretti, int16_t(32767));
        QCOMPARE(state::quiz().NumErrati, int16_t(32767));
        QCOMPARE(contatori(), QStringList({"32767", "32767", "4", "3"}));
    }

    // ------------------------------------------------------------ the guard

    void anUnknownElementWarnsAndClosesTheWindow_data()
    {
        QTest::addColumn<int>("handler");
        // Indexes just outside the valid ranges: cards run from 0 to 11 and places from 0 to 6.
        QTest::newRow("move over picture 12") << 0;
        QTest::newRow("press on picture -1") << 1;
        QTest::newRow("double click on place 7") << 2;
    }
    void anUnknownElementWarnsAndClosesTheWindow()
    {
        QFETCH(int, handler);
        mostra();
        // The window closes itself on a bad index, so it is released from m_frm and watched
        // through a QPointer, which goes null once the window is deleted.
        frm()->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<FrmTre> w = m_frm.release();
        const QString before = w->IngredienteTrascinato();
        switch (handler) {
        // Handlers are called directly because no real event can carry these indexes.
        case 0: w->picOption_MouseMove(12); break;
        case 1: w->picOption_MouseDown(-1, Qt::LeftButton); break;
        default: w->LblIngr_DblClick(7); break;
        }
        QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("Caso non contemplato FrmTre !")});
        QCOMPARE(m_msg->shown().first().message.icon, ui::MsgIcon::Exclamation);
        QVERIFY(w);  // still alive while its handler unwinds
        QVERIFY(!w->isVisible());
        // The remembered name is untouched, and no drag is started.
        QCOMPARE(w->IngredienteTrascinato(), before);
        QVERIFY(m_drags.isEmpty());
        // Deletion is deferred: the window is gone only after the posted DeferredDelete events
        // have run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

// Creates the application object and runs every private slot; the moc include below supplies the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestIngredienti)
#include "tst_ingredienti.moc"
