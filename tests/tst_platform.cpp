// Screen readers, HiDPI and touch on the real windows.
#include "app/activitywindows.h"
#include "app/frmmenu.h"
#include "support/driver.h"
#include "support/fakemessages.h"
#include "ui/form.h"
#include "ui/svgcache.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QTest>

using namespace nimbra;

namespace {

// The menu and the three activity windows, as the program builds them.
struct AllWindows {
    // Members are built in declaration order, and the menu is handed the activity set, so the
    // activity set must stay declared above the menu.
    app::ActivityWindows activities{app::programActivities()};
    app::FrmMenu menu{activities};
    // Filled by the constructor: the menu first, then the window that open returns for each
    // activity index in order.
    QList<ui::Form*> forms;

    // Shows the menu and opens every activity, so each test that builds an AllWindows walks all
    // the program's windows at once.
    AllWindows()
    {
        menu.show();
        forms << &menu;
        for (int i = 0; i < activities.count(); ++i)
            forms << activities.open(i);
    }
};

// Gives an empty string when Qt has no accessible interface for the object, so a comparison fails
// instead of dereferencing null.
QString accessibleName(QObject* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// False when there is no interface; otherwise the invisible bit of the interface's state.
bool accessibleInvisible(QObject* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface && iface->state().invisible;
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot, so the accessibility layer is active for all the test
    // cases below.
    void initTestCase() { QAccessible::setActive(true); }

    // Every label, button and picture of every window is checked against its role, its name and
    // its visibility, and the counts are kept to prove the loops saw something.
    void everyControlTellsAScreenReaderWhatItIs()
    {
        AllWindows all;
        int labels = 0, buttons = 0, pictures = 0;
        for (ui::Form* form : all.forms) {
            for (ui::Label* l : form->findChildren<ui::Label*>()) {
                ++labels;
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(l);
                QVERIFY(iface);
                // Answer boxes say what kind of choice they are; every other label is text.
                const QAccessible::Role role = iface->role();
                // Labels that report checked() must present a check box or a radio button; all the
                // others must be plain static text.
                if (l->checked())
                    QVERIFY(role == QAccessible::CheckBox || role == QAccessible::RadioButton);
                else
                    QCOMPARE(role, QAccessible::StaticText);
                // A label its window names (a place in the pot) says that name before its caption.
                const QString caption = QString(l->caption()).replace(QChar(13), QChar(10));
                const QString named = l->accessibleName();
                // Expected name: a window-given name "posto 1" and the caption "Altitudine" read
                // "posto 1: Altitudine"; with an empty caption just "posto 1"; with no given name
                // just the caption, carriage returns turned into line feeds.
                QCOMPARE(accessibleName(l), named.isEmpty() ? caption
                                            : caption.isEmpty() ? named
                                                                : named + QStringLiteral(": ") + caption);
                // A label counts as invisible when it is hidden itself or when its whole window is
                // not shown.
                QCOMPARE(accessibleInvisible(l), l->isHidden() || !form->isVisible());
            }
            for (ui::AniButton* b : form->findChildren<ui::AniButton*>()) {
                ++buttons;
                QCOMPARE(QAccessible::queryAccessibleInterface(b)->role(), QAccessible::Button);
                QCOMPARE(accessibleName(b), b->text());
                // Buttons are judged only by their own hidden flag, not by their window's.
                QCOMPARE(accessibleInvisible(b), b->isHidden());
            }
            for (ui::Picture* p : form->findChildren<ui::Picture*>()) {
                if (p->x() >= form->width())
                    continue;  // picture stores outside the page are never seen
                ++pictures;
                QVERIFY2(!accessibleName(p).isEmpty(), qPrintable(form->objectName() + "/" + p->objectName()));
            }
        }
        // Lower bounds keep the test from passing with empty loops, which would happen if
        // findChildren found nothing.
        QVERIFY(labels > 10 && buttons >= 7 && pictures >= 1);
    }

    void statusAndCountersReportTheirChanges()
    {
        // Qt announces a changed accessible name (NameChanged) to the platform bridge; here,
        // without a bridge, we read what a screen reader then reads.
        AllWindows all;
        // Counts the labels actually found and changed, since not every window has all three
        // names.
        int checked = 0;
        for (ui::Form* form : all.forms) {
            // Label4 and the two Label7 entries are looked up in every window; a window without
            // one gets null, which is skipped.
            for (ui::Label* l : {form->label("Label4"), form->label("Label7", 0), form->label("Label7", 1)}) {
                if (!l)
                    continue;
                const QString before = accessibleName(l);
                l->setCaption(QStringLiteral("Eccezionale !!!\rIl clima"));
                // The carriage return set in the caption comes back as a line feed in the
                // accessible name.
                QCOMPARE(accessibleName(l), QStringLiteral("Eccezionale !!!\nIl clima"));
                QVERIFY(accessibleName(l) != before);
                ++checked;
            }
        }
        // At least three labels must have been changed, or the check above ran on nothing.
        QVERIFY(checked >= 3);
    }

    void artworkIsDrawnFromVectorsAtDoubleDensity()
    {
        AllWindows all;
        // The scale factor set in main is what makes the ratio 2.0 here.
        QCOMPARE(all.menu.devicePixelRatioF(), 2.0);
        for (ui::Form* form : all.forms) {
            QPixmap shot = form->grab();
            QCOMPARE(shot.devicePixelRatio(), 2.0);
            // For example, a 400 by 300 form grabs as an 800 by 600 image.
            QCOMPARE(shot.size(), form->size() * 2);
            for (ui::Picture* p : form->findChildren<ui::Picture*>()) {
                if (p->isHidden() || p->picture().isEmpty() || p->x() >= form->width())
                    continue;
                // The picture is rendered for the device pixels, not scaled up from a 1x bitmap.
                const QImage onScreen = p->grab().toImage().convertToFormat(QImage::Format_ARGB32);
                // A stretched picture is drawn at its widget's size; otherwise at the SVG's
                // natural size, and the rendered pixmap must be exactly twice that.
                const QSize logical = p->stretch() ? p->size() : ui::svgNaturalSize(p->picture());
                QCOMPARE(ui::svgPixmap(p->picture(), logical, 2.0).size(), logical * 2);
                // Sharp edges: strong steps between neighbouring device pixels, which a copy
                // blown up from half the resolution loses.
                const QImage half = onScreen.scaled(onScreen.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                        .scaled(onScreen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                // Counts horizontally adjacent pixel pairs whose summed red, green and blue
                // differences exceed 180 out of a possible 765.
                const auto steps = [](const QImage& img) {
                    int n = 0;
                    for (int y = 0; y < img.height(); ++y)
                        for (int x = 1; x < img.width(); ++x) {
                            const QColor a = img.pixelColor(x - 1, y), b = img.pixelColor(x, y);
                            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 180)
                                ++n;
                        }
                    return n;
                };
                // Shrinking to half and smoothing back up blurs edges, so a true double-density
                // rendering must have more strong steps than that copy.
                QVERIFY2(steps(onScreen) > steps(half), qPrintable(form->objectName() + "/" + p->objectName()));
                // A 1x bitmap scaled up pixel by pixel fills every 2x2 block with one colour.
                int mixedBlocks = 0;
                // Walks 2x2 blocks aligned on even coordinates; an odd last row or column is left
                // out by the y + 1 and x + 1 bounds.
                for (int y = 0; y + 1 < onScreen.height(); y += 2)
                    for (int x = 0; x + 1 < onScreen.width(); x += 2) {
                        const QRgb c = onScreen.pixel(x, y);
                        if (onScreen.pixel(x + 1, y) != c || onScreen.pixel(x, y + 1) != c || onScreen.pixel(x + 1, y + 1) != c)
                            ++mixedBlocks;
                    }
                // One block with differing pixels is enough to show the image was not a 1x bitmap
                // doubled.
                QVERIFY2(mixedBlocks > 0, qPrintable(form->objectName() + "/" + p->objectName()));
            }
        }
    }

    void aFingerTapsBoxesAndButtonsAndDoubleTapsAPlace()
    {
        app::ActivityWindows activities(app::programActivities());
        test::FakeMessages fake;
        // One touch device serves both windows; each tap below is touch point 0 pressed and
        // released at one spot.
        QPointingDevice* finger = QTest::createTouchDevice();
        const auto tap = [&](auto* control) {
            QWidget* window = control->window();
            // Touch events are sent to the top-level window, so the control's centre is mapped
            // into window coordinates.
            const QPoint at = control->mapTo(window, control->rect().center());
            QTest::touchEvent(window, finger).press(0, at, window);
            QTest::touchEvent(window, finger).release(0, at, window);
        };

        ui::Form* due = activities.open(1);
        QVERIFY(QTest::qWaitForWindowExposed(due));
        tap(due->label("Label3", 4));
        // Tapping the fifth answer box must make the matching Label9 visible.
        QVERIFY(due->label("Label9", 4)->isVisible());
        tap(due->button("AniPushButton1"));  // "Controlla"
        // The verdict depends on whether the tapped answer was right, so either caption is
        // accepted.
        const QString verdict = due->label("Label4")->caption();
        QVERIFY2(verdict == QStringLiteral("Eccezionale !!!") || verdict == QStringLiteral("Controlla bene!!!"),
                 qPrintable(verdict));

        ui::Form* tre = activities.open(2);
        QVERIFY(QTest::qWaitForWindowExposed(tre));
        // The place is given a caption first so the double tap has something to clear.
        tre->label("LblIngr", 0)->setCaption(QStringLiteral("Vulcani"));
        const QPoint at = tre->label("LblIngr", 0)->mapTo(tre, QPoint(5, 5));
        // Two press and release pairs at the same point with no wait between them make the double
        // tap.
        for (int i = 0; i < 2; ++i) {
            QTest::touchEvent(tre, finger).press(0, at, tre);
            QTest::touchEvent(tre, finger).release(0, at, tre);
        }
        QCOMPARE(tre->label("LblIngr", 0)->caption(), QString());
        // Closes the windows opened here before the next test builds its own.
        activities.closeAll();
    }

    void squaredPaperIsWholeAtDoubleDensity()
    {
        // Every device pixel of a bare squared page: teal exactly on the 2-pixel lines every
        // 24 logical pixels (360 twips), both ways, and nothing else.
        ui::Form form("Prova", QStringLiteral("Prova"), 10710, 7380);
        form.setPaper(ui::Form::squaredPaper());
        const QImage img = form.grab().toImage();
        QCOMPARE(img.size(), form.size() * 2);
        // A line is two logical pixels wide around each multiple of 24: for 48, logical pixels 47
        // and 48 are on it and 46 and 49 are not; 0 is excluded.
        const auto onLine = [](int logical) { return logical % 24 == 23 || (logical % 24 == 0 && logical > 0); };
        int wrong = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // Each device pixel maps to the logical pixel at half its coordinates.
                const int lx = x / 2, ly = y / 2;
                const bool teal = (onLine(lx) && lx <= 720) || (onLine(ly) && ly <= 696);
                // Counts both teal off a line and missing teal on a line.
                wrong += (img.pixelColor(x, y) == QColor(0, 192, 192)) != teal;
            }
        QCOMPARE(wrong, 0);
    }

    void aPictureBoxHearsThePointerPassWithoutAnyCursor()
    {
        // Moves without a button reach a picture box only if its window tracks the pointer.
        ui::Form form("Prova", QStringLiteral("Prova"), 3000, 3000);
        const ui::ElementSpec rows[] = {{.kind = ui::Kind::PictureBox, .name = "pic", .left = 300, .top = 300,
                                         .width = 900, .height = 900}};
        form.build(rows);
        // Building a form with a picture box must turn on mouse tracking for its window.
        QVERIFY(form.hasMouseTracking());
        int moves = 0;
        connect(form.picture("pic"), &ui::Picture::moved, this, [&] { ++moves; });
        // A move with no button held, the kind that only a tracking window passes on.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), form.mapToGlobal(QPointF(30, 30)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &move);
        // Exactly one moved signal, so the move is neither lost nor delivered twice.
        QCOMPARE(moves, 1);
    }

    void tapsPressMenuButtons()
    {
        app::ActivityWindows activities(app::programActivities());
        app::FrmMenu menu(activities);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QPointingDevice* finger = QTest::createTouchDevice();
        // The second AniPushButton1 on the menu opens activity window 1.
        ui::AniButton* b = menu.button("AniPushButton1", 1);
        const QPoint at = b->mapTo(&menu, b->rect().center());
        QTest::touchEvent(&menu, finger).press(0, at, &menu);
        QTest::touchEvent(&menu, finger).release(0, at, &menu);
        // Polled, since the window may open only after the tap's events have been processed.
        QTRY_VERIFY(activities.window(1) && activities.window(1)->isVisible());
    }
};

int main(int argc, char* argv[])
{
    // Every window is rendered as on a HiDPI screen or an enlarged classroom board.
    qputenv("QT_SCALE_FACTOR", "2");
    // Created after the environment variable is set, because Qt reads the scale factor when the
    // application starts.
    QApplication app(argc, argv);
    TestPlatform test;
    // qExec runs initTestCase first and then each private slot in declaration order.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_platform.moc"
