/*
 * Checks the menu window against its layout table and its behaviour: the staircase of activity
 * buttons, the animated window icon, opening activity windows, the notice for steps without an
 * activity, and the confirmed exit. Each test builds its own ActivityWindows registry and passes
 * it to FrmMenu, so one menu's windows do not carry into the next test. The program's activities
 * keep their names, titles and menu steps but build plain forms through fakeActivity, which counts
 * builds in the shared `built` vector. Tests that compare `built` reset it first. Message boxes
 * are captured by test::FakeMessages, except in the two "real" tests, which answer a live
 * QMessageBox from a timer that fires inside its modal loop.
 */
#include "app/activitywindows.h"
#include "app/frmmenu.h"
#include "state/quizstate.h"
#include "support/driver.h"
#include "support/fakemessages.h"
#include "ui/svgcache.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSet>
#include <QTest>

#include <memory>

using namespace nimbra;
using ui::px;

namespace {

// Counts builds per activity so the tests can tell a new window from a re-shown one.
std::vector<int> built(3, 0);

// A template, so each index gets its own plain function that fits the `create` pointer; the index
// must be 0, 1 or 2 because `built` holds three counters.
template <int i>
ui::Form* fakeActivity()
{
    ++built[size_t(i)];
    // Resets the shared quiz state as an activity's load does; buttonsOpenOneWindowEach relies on
    // this when it expects the score back at 0 after a new window is built.
    state::AzzeraStato();
    return new ui::Form("Activity", QStringLiteral("activity %1").arg(i), 10710, 7470);
}

// The program's activities with their own menu buttons, each building a plain window.
std::vector<activities::ActivityInfo> fakeActivities()
{
    // at() throws if the program has fewer than three activities; only `create` is replaced, so
    // steps, captions and names stay the program's own.
    std::vector<activities::ActivityInfo> list = app::programActivities();
    list.at(0).create = &fakeActivity<0>;
    list.at(1).create = &fakeActivity<1>;
    list.at(2).create = &fakeActivity<2>;
    return list;
}

} // namespace

class TestMenu : public QObject {
    Q_OBJECT
private:
    // Returned by value, so every test starts from a registry that has no open windows.
    app::ActivityWindows makeActivities() { return app::ActivityWindows(fakeActivities()); }

private slots:
    void windowMatchesItsTable()
    {
        app::ActivityWindows activities = makeActivities();
        app::FrmMenu menu(activities);
        QCOMPARE(menu.windowTitle(), QStringLiteral("NIMBRA"));
        QCOMPARE(menu.size(), QSize(715, 498));
        QVERIFY(menu.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(menu.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(menu.windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(menu.minimumSize(), menu.maximumSize());

        // name and index select an element of a control array, with -1 for a single control such
        // as Label1; l, t, w, h are twips turned into pixels by rectFromTwips; a null text means
        // only that the caption is not empty.
        struct Row { const char* name; int index; int l, t, w, h; const char* text; };
        const Row labels[] = {
            {"Label2", 2, 720, 720, 3135, 255, "in collaborazione con la maestra"},
            {"Label2", 0, 720, 0, 2655, 375, "Software sviluppato da:"},
            {"Label2", 5, 720, 3960, 2655, 375, "Versione 2002.1.1"},
            {"Label1", -1, 1560, 1920, 4815, 1695, "NIMBRA"},
            {"Label2", 7, 960, 4560, 3495, 1335, nullptr},
            {"Label2", 6, 720, 6120, 4695, 1215, nullptr},
            {"Label2", 4, 720, 1080, 1335, 255, nullptr},
            {"Label2", 1, 720, 360, 2655, 255, nullptr},
        };
        for (const Row& r : labels) {
            ui::Label* l = menu.label(r.name, r.index);
            QVERIFY2(l, r.name);
            QCOMPARE(l->geometry(), ui::rectFromTwips(r.l, r.t, r.w, r.h));
            if (r.text)
                QCOMPARE(l->caption(), QString::fromUtf8(r.text));
            else
                QVERIFY(!l->caption().isEmpty());
        }
        QVERIFY(!menu.label("Label2", 3));  // the array has no element 3
        QCOMPARE(menu.label("Label1")->font().italic(), true);
        QCOMPARE(menu.label("Label2", 5)->colour(), QColor(255, 0, 0));
        QCOMPARE(menu.label("Label2", 0)->colour(), QColor(0, 0, 255));

        // Drawing order: the margin line over the labels, the pencil over the margin line.
        const QObjectList& children = menu.children();
        // Children are painted in list order, so a later index lies on top.
        const auto z = [&](QObject* w) { return children.indexOf(w); };
        QVERIFY(z(menu.line("Line1")) > z(menu.label("Label1")));
        QVERIFY(z(menu.picture("Image1")) > z(menu.line("Line1")));
        QVERIFY(z(menu.button("AniPushButton1", 0)) > z(menu.picture("Image1")));
        QCOMPARE(menu.picture("Image1")->geometry(), ui::rectFromTwips(6600, 1560, 2025, 1845));

        // 21 ruled lines from 360 to 7560 and the paper has nothing else.
        QCOMPARE(int(menu.paper().size()), 21);
        QCOMPARE(menu.paper().front().y1, 360);
        QCOMPARE(menu.paper().back().y1, 7560);

        // The icon store exists, is hidden and lies outside the client area.
        for (int i = 0; i < 32; ++i) {
            // The 32 elements cycle through 8 frame files by i % 8; for example Image2(13) shows
            // icon_frame5.svg.
            ui::Picture* p = menu.picture("Image2", i);
            QVERIFY(p && p->isHidden());
            QVERIFY(p->x() >= menu.width());
            QVERIFY(p->picture().endsWith(QStringLiteral("icon_frame%1.svg").arg(i % 8)));
        }
    }

    void buttonsVisibilityAndTabOrder()
    {
        app::ActivityWindows activities = makeActivities();
        app::FrmMenu menu(activities);
        // The menu is shown and exposed because visibility and keyboard focus are only real on an
        // exposed window.
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));

        struct B { int index; int l, t, w; const char* caption; bool visible; };
        const B rows[] = {
            {0, 7680, 2880, 3015, "In viaggio", true},        {1, 7440, 3480, 3015, "Fattori climatici", true},
            {2, 7200, 4080, 3015, "Gli ingredienti del clima", true}, {3, 7920, 4920, 1095, "FrmQuattro", false},
            {4, 7680, 5520, 1575, "FrmCinque", false},       {5, 7560, 6120, 1815, "FrmSei", false},
            {6, 7680, 6720, 1575, "FrmSette", false},
        };
        // Steps 0 to 2 carry the activities' captions; steps 3 to 6 are hidden placeholders whose
        // captions are form names. Every step has height 615 and a red caption.
        for (const B& b : rows) {
            ui::AniButton* button = menu.button("AniPushButton1", b.index);
            QVERIFY(button);
            QCOMPARE(button->text(), QString::fromUtf8(b.caption));
            QCOMPARE(button->geometry(), ui::rectFromTwips(b.l, b.t, b.w, 615));
            QCOMPARE(button->isVisible(), b.visible);
            QCOMPARE(button->captionColour(), QColor(255, 0, 0));
        }

        // Focus starts on the lowest visible button and Tab climbs the staircase.
        QCOMPARE(QApplication::focusWidget(), menu.button("AniPushButton1", 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), menu.button("AniPushButton1", 1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), menu.button("AniPushButton1", 0));
        // Then the voice's switch, and round again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The voice's switch is looked up through button() like the staircase buttons.
        QCOMPARE(QApplication::focusWidget(), menu.button("ChkLeggi"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), menu.button("AniPushButton1", 2));

        // A hidden placeholder at its place takes no click: the page below it does.
        test::FakeMessages fake;
        // The click is aimed at the centre of the hidden step 4 button, so it reaches the form
        // beneath; no notice means the placeholder did not handle it.
        test::clickAt(&menu, test::centreInWindow(menu.button("AniPushButton1", 4)));
        QVERIFY(fake.shown().isEmpty());
    }

    // The menu asks the activities which step each takes and what its button reads; a step
    // nobody claims keeps its hidden placeholder, and its click is answered with the notice.
    void activitiesTakeTheStepsTheyName()
    {
        // `built` is shared by every test, so it is zeroed before counts are compared.
        built.assign(3, 0);
        std::vector<activities::ActivityInfo> list = fakeActivities();
        // Keeps activities 0 and 1, then moves activity 0 to step 4. Steps 0 and 2 end up claimed
        // by nobody.
        list.resize(2);
        list[0].menu = {.slot = 4, .caption = "Quarta prova"};
        app::ActivityWindows windows(list);
        app::FrmMenu menu(windows);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));

        ui::AniButton* fourth = menu.button("AniPushButton1", 4);
        QCOMPARE(fourth->text(), QStringLiteral("Quarta prova"));
        // The same place as step 4 in buttonsVisibilityAndTabOrder: a step keeps its geometry
        // whoever claims it.
        QCOMPARE(fourth->geometry(), ui::rectFromTwips(7680, 5520, 1575, 615));  // the step's own place
        QVERIFY(fourth->isVisible());
        QVERIFY(menu.button("AniPushButton1", 1)->isVisible());
        ui::AniButton* first = menu.button("AniPushButton1", 0);
        QVERIFY(!first->isVisible());
        // An unclaimed step falls back to its placeholder caption.
        QCOMPARE(first->text(), QStringLiteral("FrmUno"));
        QVERIFY(!menu.button("AniPushButton1", 2)->isVisible());

        test::FakeMessages fake;
        // Clicking step 4 builds activity 0, which shows that the menu maps the step to the
        // activity that claims it.
        QTest::mouseClick(fourth, Qt::LeftButton);
        QCOMPARE(built, (std::vector<int>{1, 0, 0}));
        QVERIFY(windows.window(0) && windows.window(0)->isVisible());
        // Argument 0 is a step number, and step 0 now has no activity, so the notice appears and
        // no window is built.
        menu.AniPushButton1_Click(0);
        QCOMPARE(fake.texts(), QStringList{QStringLiteral("caso non contemplato")});
        QCOMPARE(built, (std::vector<int>{1, 0, 0}));
        // Closes the windows that were opened, so none outlive the registry.
        windows.closeAll();
    }

    // Each activity of the program: a button of its own on a step of the staircase, reading
    // its caption, and a window built under its name and title, with a status line marked.
    void everyActivityOfTheProgramHasItsButtonAndWindow()
    {
        // Uses the program's real `create` functions, not the fakes.
        app::ActivityWindows windows(app::programActivities());
        QCOMPARE(windows.count(), 3);
        app::FrmMenu menu(windows);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QSet<int> taken;
        for (int i = 0; i < windows.count(); ++i) {
            const activities::ActivityInfo& info = windows.info(i);
            // Two activities naming the same step would fail here, with the activity's name as the
            // message.
            QVERIFY2(!taken.contains(info.menu.slot), info.name);
            taken.insert(info.menu.slot);
            // atMenuSlot must map each step back to the activity that claims it.
            QCOMPARE(windows.atMenuSlot(info.menu.slot), i);
            ui::AniButton* button = menu.button("AniPushButton1", info.menu.slot);
            QVERIFY2(button && button->isVisible(), info.name);
            QCOMPARE(button->text(), QString::fromUtf8(info.menu.caption));

            // Built directly rather than through the registry; the unique_ptr deletes it at the
            // end of each loop pass.
            std::unique_ptr<ui::Form> window(info.create());
            QCOMPARE(window->objectName(), QString::fromUtf8(info.name));
            QCOMPARE(window->windowTitle(), QString::fromUtf8(info.title));
            QVERIFY(!window->windowIcon().isNull());
            QVERIFY2(window->statusLine(), info.name);
        }
    }

    void iconRunsThroughTheFramesFromFrameOne()
    {
        app::ActivityWindows activities = makeActivities();
        app::FrmMenu menu(activities);
        // The icon timer runs every 100 ms from construction, before the window is shown.
        QCOMPARE(menu.timer3()->interval(), 100);
        QVERIFY(menu.timer3()->isActive());
        // Frames are compared as 32-pixel images rendered from the SVG resources.
        const auto frameKey = [](int f) {
            return ui::svgIcon(QStringLiteral(":/assets/icon_frame%1.svg").arg(f)).pixmap(32).toImage();
        };
        QCOMPARE(menu.windowIcon().pixmap(32).toImage(), frameKey(0));
        QCOMPARE(menu.fotogrammaIcona(), int16_t(0));
        QList<int> seen;
        // The counter runs 1 to 31, then wraps to 0. Tick 32 is seen[31] and gives 0, tick 33
        // gives 1. The icon always shows frame counter % 8.
        for (int tick = 1; tick <= 33; ++tick) {
            menu.AnimaIcona();
            seen << menu.fotogrammaIcona();
            QCOMPARE(menu.windowIcon().pixmap(32).toImage(), frameKey(menu.fotogrammaIcona() % 8));
        }
        QCOMPARE(seen.first(), 1);
        QCOMPARE(seen.at(30), 31);
        QCOMPARE(seen.at(31), 0);  // after 32 ticks, back to frame 0
        QCOMPARE(seen.at(32), 1);
        // Frames differ from each other: the thermometer really moves.
        QVERIFY(frameKey(0) != frameKey(3));
        QVERIFY(frameKey(3) != frameKey(4));

        // And the timer itself drives it.
        menu.show();
        // The loop leaves the counter at 1; once the window is shown, the timer must move it off 1
        // within a second, about ten 100 ms ticks.
        QTRY_VERIFY_WITH_TIMEOUT(menu.fotogrammaIcona() != 1, 1000);
    }

    void buttonsOpenOneWindowEachAndUnknownIndexIsReported()
    {
        // Zeroed so the exact build counts below hold.
        built.assign(3, 0);
        app::ActivityWindows activities = makeActivities();
        app::FrmMenu menu(activities);
        menu.show();
        test::FakeMessages fake;

        QTest::mouseClick(menu.button("AniPushButton1", 1), Qt::LeftButton);
        ui::Form* second = activities.window(1);
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->windowTitle(), QStringLiteral("activity 1"));
        QCOMPARE(built, (std::vector<int>{0, 1, 0}));

        // A second click re-centres and raises, without building (and so without resetting).
        state::quiz().NumCorretti = 4;
        // The score set just before, and the moved position, tell a re-shown window from a rebuilt
        // one: fakeActivity would reset the score, and re-showing must re-centre the window.
        second->move(0, 0);
        QTest::mouseClick(menu.button("AniPushButton1", 1), Qt::LeftButton);
        QCOMPARE(activities.window(1), second);
        QCOMPARE(built, (std::vector<int>{0, 1, 0}));
        QCOMPARE(state::quiz().NumCorretti, int16_t(4));
        QVERIFY(second->pos() != QPoint(0, 0));

        // Another activity opens beside it; its load resets the shared score.
        QTest::mouseClick(menu.button("AniPushButton1", 0), Qt::LeftButton);
        QVERIFY(activities.window(0) && activities.window(0)->isVisible());
        QVERIFY(second->isVisible());
        // Building activity 0 ran AzzeraStato, so the score set above is gone.
        QCOMPARE(state::quiz().NumCorretti, int16_t(0));

        // Closing destroys the window; the next opening builds a new one.
        second->close();
        // Polled, because the closed window leaves the registry only once the event loop has run.
        QTRY_VERIFY(!activities.window(1));
        QTest::mouseClick(menu.button("AniPushButton1", 1), Qt::LeftButton);
        // Activity 1 has now been built twice and activity 0 once.
        QCOMPARE(built, (std::vector<int>{1, 2, 0}));
        QVERIFY(fake.shown().isEmpty());

        // Indices without an activity (the hidden placeholders) are answered with a notice.
        for (int index : {3, 4, 5, 6, 7, -1}) {
            // Cleared for each index, so each one must show exactly one notice of its own.
            fake.clear();
            menu.AniPushButton1_Click(index);
            QCOMPARE(fake.texts(), QStringList{QStringLiteral("caso non contemplato")});
            // The notice uses the Information icon and the title "Nimbra".
            QCOMPARE(fake.shown().first().message.icon, ui::MsgIcon::Information);
            QCOMPARE(fake.shown().first().message.title, QStringLiteral("Nimbra"));
        }
        // Closes every activity window still open before the registry goes away.
        activities.closeAll();
    }

    void spaceAndEnterClickTheFocusedButton()
    {
        built.assign(3, 0);
        app::ActivityWindows activities = makeActivities();
        app::FrmMenu menu(activities);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        ui::AniButton* ingredienti = menu.button("AniPushButton1", 2);
        ingredienti->setFocus();
        QTest::keyClick(ingredienti, Qt::Key_Space);
        QTRY_COMPARE(built, (std::vector<int>{0, 0, 1}));
        ui::AniButton* viaggio = menu.button("AniPushButton1", 0);
        viaggio->setFocus();
        QTest::keyClick(viaggio, Qt::Key_Return);
        QTRY_COMPARE(built, (std::vector<int>{1, 0, 1}));
        activities.closeAll();
    }

    // Enter and Escape both answer No, since No is the default button. The Tab row does not send
    // Tab: the handler moves focus to Sì directly, then presses Space.
    void realExitBoxDefaultsToNoAndEscapeAnswersNo_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("Tab to Sì, Space") << int(Qt::Key_Tab) << true;
    }

    void realExitBoxDefaultsToNoAndEscapeAnswersNo()
    {
        QFETCH(int, key);
        QFETCH(bool, yes);
        QString title, text;
        QStringList buttons;
        // Answers the real modal box from inside its own event loop.
        QTimer::singleShot(50, [&] {
            // The timer fires inside the box's modal loop, so the active modal widget is the box.
            // A failed QVERIFY here returns only from the lambda, and the answer check below then
            // fails.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            QCOMPARE(box->defaultButton()->text(), QStringLiteral("No"));
            if (key == Qt::Key_Tab) {
                // Focus is cleared first, so only Sì holds it when Space is pressed.
                box->focusWidget()->clearFocus();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QStringLiteral("Sì"))
                        b->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            } else {
                QTest::keyClick(box, Qt::Key(key));
            }
        });
        // No FakeMessages is installed here, so this goes to the real message service; the fields
        // are text, icon, buttons and title.
        const ui::MsgAnswer answer = ui::messages().show(
            nullptr, {QStringLiteral("Vuoi veramente uscire ?"), ui::MsgIcon::Question, ui::MsgButtons::YesNo,
                      QStringLiteral("Uscita")});
        QCOMPARE(answer, yes ? ui::MsgAnswer::Yes : ui::MsgAnswer::No);
        QCOMPARE(title, QStringLiteral("Uscita"));
        QCOMPARE(text, QStringLiteral("Vuoi veramente uscire ?"));
        // Sorted, so the check does not depend on the order in which the box lays out its buttons.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Sì")}));
    }

    void realBoxesShowLinesJoinedByCarriageReturns()
    {
        QString shown;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            QCOMPARE(box->windowTitle(), QStringLiteral("Nimbra"));
            QCOMPARE(box->icon(), QMessageBox::Information);
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The text uses '\r' between lines; the box must show it as '\n'.
        ui::showMessage(nullptr, QStringLiteral("Mancano alcuni ingredienti,\rne devi mettere sette"),
                        ui::MsgIcon::Information);
        QCOMPARE(shown, QStringLiteral("Mancano alcuni ingredienti,\nne devi mettere sette"));
    }

    void exitAsksAndNoKeepsEverything()
    {
        app::ActivityWindows activities = makeActivities();
        app::FrmMenu menu(activities);
        menu.show();
        // Opens activity 2 straight through the registry, without the menu button.
        activities.open(2);
        test::FakeMessages fake;
        // Only the exit question gets this answer; the notice that follows is a plain box.
        fake.answerNext(ui::MsgAnswer::No);

        QCloseEvent refused;
        QApplication::sendEvent(&menu, &refused);
        // A QCloseEvent starts out accepted, so a close that is not accepted means the menu turned
        // it down.
        QVERIFY(!refused.isAccepted());
        // First the exit question, then a "continuo" notice, in that order.
        QCOMPARE(fake.shown().size(), 2);
        const ui::Message& ask = fake.shown().at(0).message;
        QCOMPARE(ask.text, QStringLiteral("Vuoi veramente uscire ?"));
        QCOMPARE(ask.title, QStringLiteral("Uscita"));
        QCOMPARE(ask.buttons, ui::MsgButtons::YesNo);
        QCOMPARE(ask.icon, ui::MsgIcon::Question);
        QCOMPARE(fake.shown().at(1).message.text, QStringLiteral("continuo"));
        QCOMPARE(fake.shown().at(1).message.icon, ui::MsgIcon::Information);
        QVERIFY(menu.isVisible());
        QVERIFY(activities.window(2) && activities.window(2)->isVisible());
    }

    void exitYesEndsTheProgramAndClosesEveryWindow()
    {
        app::ActivityWindows activities = makeActivities();
        app::FrmMenu menu(activities);
        menu.show();
        activities.open(0);
        activities.open(2);
        test::FakeMessages fake;
        fake.answerNext(ui::MsgAnswer::Yes);

        bool loopEnded = false;
        // The close is queued to run once exec() is running, so the Yes path can end the loop; the
        // second timer ends a hung loop with 99 after two seconds.
        QTimer::singleShot(0, &menu, [&] { menu.close(); });
        QTimer::singleShot(2000, [] { QCoreApplication::exit(99); });  // safety net
        const int code = QCoreApplication::exec();
        loopEnded = true;
        QVERIFY(loopEnded);
        // A 0 exit code means the menu ended the loop itself, not the safety net.
        QCOMPARE(code, 0);
        QCOMPARE(fake.texts(), QStringList{QStringLiteral("Vuoi veramente uscire ?")});
        // A confirmed exit leaves no activity window open.
        QVERIFY(!activities.window(0));
        QVERIFY(!activities.window(2));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the event loop need.
QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
