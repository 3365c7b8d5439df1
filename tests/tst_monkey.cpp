// Random events a child can make, from a fixed seed, on the real windows; after every event
// the invariants below must hold. On a failure the seed and the shortest failing event list
// found are printed. MONKEY_EVENTS and MONKEY_SEED change the length and the seed.
#include "app/activitywindows.h"
#include "app/frmmenu.h"
#include "app/selfcheck.h"
#include "state/quizstate.h"
#include "state/random.h"
#include "support/driver.h"
#include "support/recordingvoice.h"
#include "ui/form.h"
#include "ui/elements.h"
#include "ui/messages.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>
#include <random>
#include <utility>

using namespace nimbra;

namespace {

// What the events did, to show the run reached every part of the program.
constexpr int kWindows[] = {0, 1, 2};

struct Stats {
    int verdicts = 0, resets = 0, fills = 0, opens = 0, boxes = 0, restarts = 0, focused = 0, speech = 0;
};
Stats stats;

enum class Type { Open, Close, Click, DoubleClick, Drop, ForeignDrop, Key, Action, CloseMenu, Speech };

struct Event {
    Type type;
    int window;     // 0..2 activity, -1 the menu
    int target;     // control number in the window's list, or -1 for a point on the paper
    int x, y;       // a point: inside the target, or on the window
    int extra;      // key, card, button index …
    bool yes;       // the answer to any Yes/No box during the event
    QString describe() const;
};

const char* typeName(Type t)
{
    switch (t) {
    case Type::Open: return "open";
    case Type::Close: return "close";
    case Type::Click: return "click";
    case Type::DoubleClick: return "double-click";
    case Type::Drop: return "drag-and-drop";
    case Type::ForeignDrop: return "foreign-drop";
    case Type::Key: return "key";
    case Type::Action: return "screen-reader-action";
    case Type::CloseMenu: return "close-menu";
    case Type::Speech: return "speech";
    }
    return "?";
}

QString Event::describe() const
{
    return QStringLiteral("%1 w=%2 t=%3 (%4,%5) extra=%6%7")
        .arg(QLatin1String(typeName(type)))
        .arg(window)
        .arg(target)
        .arg(x)
        .arg(y)
        .arg(extra)
        .arg(yes ? QStringLiteral(" yes") : QString());
}

// Answers every box with the answer the event carries.
class MonkeyMessages : public ui::MessageService {
public:
    bool yes = false;
    int shown = 0;
    ui::MsgAnswer show(QWidget*, const ui::Message& m) override
    {
        ++shown;
        ++stats.boxes;
        if (m.buttons == ui::MsgButtons::YesNo)
            return yes ? ui::MsgAnswer::Yes : ui::MsgAnswer::No;
        return ui::MsgAnswer::Ok;
    }
};

const QString kIngredienteMime = QStringLiteral("application/x-nimbra-ingrediente");

// One run of the program: the menu, its activity windows and the shared state from scratch.
class Program {
public:
    Program()
    {
        state::quiz() = state::QuizState{};
        state::riavviaCasualePerTest();
        start();
    }

    ~Program() { activities->closeAll(); }

    void start()
    {
        menu.reset();
        activities = std::make_unique<app::ActivityWindows>(app::programActivities());
        menu = std::make_unique<app::FrmMenu>(*activities);
        menu->timer3()->stop();  // ticks are driven by events here
        menu->show();
        lastCounters.clear();
    }

    ui::Form* form(int window) const { return window < 0 ? menu.get() : activities->window(window); }

    // Carries out one event; returns an error text when an invariant breaks.
    std::optional<QString> apply(const Event& e, MonkeyMessages& boxes);

    std::unique_ptr<app::ActivityWindows> activities;
    std::unique_ptr<app::FrmMenu> menu;
    QHash<QString, QString> lastCounters;  // "window/Label7(k)" -> caption
    test::RecordingVoice* voice = nullptr;
    QPointer<ui::Form> watchedPot;
    QString choiceAfterButton;
    // The program's own rules, from its state; those about what an event did are checked here.
    app::SelfCheck rules;

private:
    std::optional<QString> check(const Event& e, int totalBefore, const QStringList& potBefore);
};

// Painted elements and child widgets (buttons, the finger's drag icon).
QList<QObject*> controlsOf(ui::Form* form)
{
    QList<QObject*> list;
    for (QObject* o : form->children()) {
        if (qobject_cast<ui::Element*>(o))
            list << o;
        else if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            list << w;
    }
    return list;
}

// Everything a child can see of a window: each control's caption, colour and visibility.
QStringList snapshot(ui::Form* form)
{
    QStringList state;
    for (QObject* c : controlsOf(form)) {
        QString line = c->objectName() + (test::isHidden(c) ? QStringLiteral(" hidden") : QStringLiteral(" shown"));
        if (auto* l = qobject_cast<ui::Label*>(c))
            line += QLatin1Char(' ') + l->colour().name() + QLatin1Char(' ') + l->caption();
        state << line;
    }
    return state;
}

QStringList potOf(ui::Form* form)
{
    QStringList pot;
    if (!form)
        return pot;
    for (int i = 0; i < 7; ++i)
        if (ui::Label* l = form->label("LblIngr", i))
            pot << l->caption();
    return pot;
}

// A window just closed waits for its deletion: a screen reader may still reach its controls,
// and they must neither offer an action nor run one.
std::optional<QString> closedWindowRunsNothing(ui::Form* w)
{
    const QStringList before = snapshot(w);
    const state::QuizState score = state::quiz();
    for (QObject* c : controlsOf(w)) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
        if (!actions)
            continue;
        if (const QStringList names = actions->actionNames(); !names.isEmpty())
            return QStringLiteral("%1 of the closed %2 offers \"%3\"").arg(c->objectName(), w->objectName(), names.first());
        // Asked anyway, by the name it offers while shown.
        if (auto* e = qobject_cast<ui::Element*>(c); e && !e->action().isEmpty())
            actions->doAction(e->action());
        else if (qobject_cast<QAbstractButton*>(c))
            actions->doAction(QAccessibleActionInterface::pressAction());
    }
    if (snapshot(w) != before || state::quiz().Controllato != score.Controllato)
        return QStringLiteral("an action ran in the closed %1").arg(w->objectName());
    return std::nullopt;
}

std::optional<QString> Program::apply(const Event& e, MonkeyMessages& boxes)
{
    // "cambia" and "azzera conteggio" end a choice: watched right after each of their clicks.
    if (ui::Form* pot = activities->window(2); pot && pot != watchedPot) {
        watchedPot = pot;
        for (const char* name : {"AniPushButton2", "AniPushButton5"}) {
            QObject::connect(pot->button(name), &QAbstractButton::clicked, pot, [this, pot, name] {
                pot->array<ui::Picture>("picOption").forEach([&](int i, ui::Picture* p) {
                    if (p->isSelected())
                        choiceAfterButton = QStringLiteral("card %1 still chosen after %2").arg(i).arg(QLatin1String(name));
                });
            });
        }
    }

    boxes.yes = e.yes;
    const int totalBefore = state::quiz().NumCorretti + state::quiz().NumErrati;
    const QStringList potBefore = potOf(activities->window(2));
    ui::Form* w = form(e.window);
    // An event aimed at a window that is not open goes to the next one that is.
    for (int k = 1; !w && k <= 3; ++k)
        w = activities->window((e.window + k) % 3);
    if (!w)
        w = menu.get();
    const int window = w == menu.get() ? -1 : int(std::find_if(std::begin(kWindows), std::end(kWindows), [&](int i) {
                                                                return activities->window(i) == w; }) - std::begin(kWindows));

    switch (e.type) {
    case Type::Open:
        stats.opens += activities->has(e.extra) && !activities->window(e.extra);
        menu->AniPushButton1_Click(e.extra);
        // The window comes to the front and takes the keyboard, at once: the event loop that
        // would bring that news does not run between events here.
        if (ui::Form* opened = activities->window(e.extra))
            QApplication::setActiveWindow(opened);
        break;
    case Type::Close:
        if (w && w != menu.get()) {
            w->close();
            if (auto error = closedWindowRunsNothing(w))
                return error;
        }
        break;
    case Type::Click:
    case Type::DoubleClick: {
        if (!w)
            break;
        QPoint at(e.x % w->width(), e.y % w->height());
        const QList<QObject*> controls = controlsOf(w);
        QList<QObject*> buttons;
        for (QObject* c : controls)
            if (qobject_cast<QAbstractButton*>(c))
                buttons << c;
        if (e.target >= 0 && e.target % 4 == 0 && !buttons.isEmpty()) {
            at = test::geometryOf(buttons[(e.target / 4) % buttons.size()]).center();
        } else if (e.target >= 0 && !controls.isEmpty()) {
            const QRect g = test::geometryOf(controls[e.target % controls.size()]);
            // Aim at the control even when it is hidden: whatever lies there gets the click.
            at = g.topLeft() + QPoint(e.x % std::max(1, g.width()), e.y % std::max(1, g.height()));
        }
        // A click brings its window to the front, as a window manager does.
        QApplication::setActiveWindow(w);
        if (e.type == Type::Click)
            test::clickAt(w, at);
        else
            test::doubleClickAt(w, at);
        break;
    }
    case Type::Drop:
    case Type::ForeignDrop: {
        ui::Form* pot = activities->window(2);
        ui::Form* into = e.type == Type::Drop ? pot : w;
        if (!into)
            break;
        QPoint at(e.x % into->width(), e.y % into->height());
        const QList<QObject*> controls = controlsOf(into);
        if (e.target >= 0 && !controls.isEmpty())
            at = test::geometryOf(controls[e.target % controls.size()]).center();
        QWidget* target = into->childAt(at);
        if (!target)
            target = into;
        std::unique_ptr<QMimeData> data;
        if (e.type == Type::Drop) {
            ui::Picture* card = pot->picture("picOption", e.extra % 12);
            if (!card)
                break;
            // What the card itself carries when it is dragged: press it, then drop.
            QTest::mousePress(pot, Qt::LeftButton, Qt::NoModifier, card->geometry().center());
            QTest::mouseRelease(pot, Qt::LeftButton, Qt::NoModifier, card->geometry().center());
            data.reset(ui::makeDragData(pot, kIngredienteMime, QByteArray::number(e.extra % 12)));
        } else {
            // Text, files and pictures from other programs, our own type forged, and a drag
            // that another window of ours started.
            data = std::make_unique<QMimeData>();
            switch (e.extra % 5) {
            case 0: data->setText(QStringLiteral("Vulcani")); break;
            case 1: data->setUrls({QUrl(QStringLiteral("file:///etc/passwd")), QUrl(QStringLiteral("https://example.org/"))}); break;
            case 2: data->setImageData(QImage(8, 8, QImage::Format_RGB32)); break;
            case 3: data->setData(kIngredienteMime, QByteArray("forged:0")); break;
            default: data.reset(ui::makeDragData(menu.get(), kIngredienteMime, "0")); break;
            }
        }
        const QStringList before = e.type == Type::ForeignDrop ? snapshot(into) : QStringList();
        const QPointF local = target->mapFrom(into, at);
        QDragEnterEvent enter(local.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(local, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (e.type == Type::ForeignDrop && enter.isAccepted())
            return QStringLiteral("%1 accepted a foreign drag").arg(target->objectName());
        // As in a real drag, only a target that took the drag enter gets the drop.
        if (enter.isAccepted())
            QApplication::sendEvent(target, &drop);
        if (e.type == Type::ForeignDrop && snapshot(into) != before)
            return QStringLiteral("a foreign drop on %1 changed the window").arg(target->objectName());
        break;
    }
    case Type::Key: {
        if (!w)
            break;
        static const int keys[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter,
                                   Qt::Key_Escape, Qt::Key_A, Qt::Key_F4, Qt::Key_Delete, Qt::Key_Up,
                                   Qt::Key_Down, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Right};
        const int key = keys[e.extra % std::size(keys)];
        const Qt::KeyboardModifiers mods = key == Qt::Key_F4 ? Qt::AltModifier : Qt::NoModifier;
        QWidget* focus = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(focus, Qt::Key(key), mods);
        break;
    }
    case Type::Action: {
        // What a screen reader or a switch does: the default action of any control, hidden
        // ones included (they must offer none). A button's press is a delayed click, which
        // would land in some later event: buttons are only asked what they offer.
        const QList<QObject*> controls = controlsOf(w);
        if (controls.isEmpty())
            break;
        QObject* c = controls[e.extra % controls.size()];
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
        if (!actions)
            break;
        const QStringList names = actions->actionNames();
        if (test::isHidden(c) && !names.isEmpty())
            return QStringLiteral("hidden %1 offers the action \"%2\"").arg(c->objectName(), names.first());
        if (!names.isEmpty() && qobject_cast<ui::Element*>(c))
            actions->doAction(names.first());
        break;
    }
    case Type::Speech: {
        // The voice's own controls, and the end of what is being heard.
        if (!voice)
            break;
        switch (e.extra % 3) {
        case 0: test::clickControl(menu->button("ChkLeggi")); break;
        case 1:
            if (ui::AniButton* ascolta = w->button("AniPushButton4"))
                test::clickControl(ascolta);
            break;
        default: voice->finish(); break;
        }
        ++stats.speech;
        break;
    }
    case Type::CloseMenu: {
        QCloseEvent close;
        QApplication::sendEvent(menu.get(), &close);
        if (e.yes) {
            for (int i = 0; i < activities->count(); ++i)
                if (activities->window(i))
                    return QStringLiteral("an activity window survived the confirmed exit");
            if (close.isAccepted())
                return QStringLiteral("the menu accepted its own close");
            ++stats.restarts;
            start();  // the child starts the program again; the state lives on
            return std::nullopt;
        }
        if (close.isAccepted() || !menu->isVisible())
            return QStringLiteral("the menu closed after No");
        break;
    }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Event judged = e;
    judged.window = window;
    return check(judged, totalBefore, potBefore);
}

std::optional<QString> Program::check(const Event& e, int totalBefore, const QStringList& potBefore)
{
    if (!choiceAfterButton.isEmpty())
        return std::exchange(choiceAfterButton, QString());
    if (QString broken = rules.brokenRule(); !broken.isEmpty())
        return broken;
    // The reading mark, which lies only on a control on screen, lies there only while
    // something is being heard.
    if (QObject* marked = ui::reader().marked(); marked && voice && !voice->speaking())
        return QStringLiteral("the reading mark stays on %1 with nothing heard").arg(marked->objectName());
    const state::QuizState& q = state::quiz();

    // The score grows only by a verdict and drops only to 0.
    const int total = q.NumCorretti + q.NumErrati;
    const int delta = total - totalBefore;
    stats.verdicts += delta > 0;
    stats.resets += delta < 0;
    const bool verdict = (delta == 1 && (e.window == 0 || e.window == 1)) || (delta == 7 && e.window == 2);
    if (delta != 0 && total != 0 && !verdict)
        return QStringLiteral("the score moved by %1 in window %2").arg(delta).arg(e.window);

    for (int i = 0; i < activities->count(); ++i) {
        ui::Form* f = activities->window(i);
        if (!f)
            continue;
        if (i == 2) {
            const QStringList pot = potOf(f);
            if (pot.size() == 7 && potBefore.size() == 7 && pot.count(QString()) < potBefore.count(QString()))
                ++stats.fills;
            if (e.type == Type::Drop && e.window == 2 && potBefore.size() == 7 && pot.size() == 7) {
                const int firstEmpty = int(potBefore.indexOf(QString()));
                for (int k = 0; k < 7; ++k)
                    if (pot[k] != potBefore[k] && k != firstEmpty)
                        return QStringLiteral("a drop filled place %1, not the first empty %2").arg(k).arg(firstEmpty);
            }
        }
        stats.focused += f->focusElement() != nullptr;
        // A counter label that changed shows the value just counted.
        const int16_t values[] = {q.NumCorretti, q.NumErrati, q.NumGiustiParziali, q.NumErratiParziali};
        for (int k = 0; k < 4; ++k) {
            ui::Label* l = f->label("Label7", k);
            if (!l)
                continue;
            const QString key = QStringLiteral("%1/%2").arg(i).arg(k);
            const auto it = lastCounters.constFind(key);
            if (it != lastCounters.constEnd() && *it != l->caption() && e.window == i
                && l->caption() != QString::number(values[k]))
                return QStringLiteral("counter %1 of %2 shows %3 but the count is %4")
                    .arg(k).arg(f->objectName(), l->caption()).arg(values[k]);
            lastCounters[key] = l->caption();
        }
    }
    return std::nullopt;
}

Event randomEvent(std::mt19937& rng)
{
    std::uniform_int_distribution<int> any(0, 1 << 20);
    Event e{};
    const int kind = any(rng) % 100;
    e.type = kind < 3 ? Type::Open
        : kind < 4    ? Type::Close
        : kind < 62   ? Type::Click
        : kind < 72   ? Type::DoubleClick
        : kind < 84   ? Type::Drop
        : kind < 90   ? Type::ForeignDrop
        : kind < 96   ? Type::Key
        : kind < 98   ? Type::Action
        : kind < 99   ? Type::Speech
                      : Type::CloseMenu;
    e.window = any(rng) % 4 - 1;
    if (e.type == Type::Drop)
        e.window = 2;
    e.target = any(rng) % 5 == 0 ? -1 : any(rng) % 200;
    e.x = any(rng);
    e.y = any(rng);
    e.extra = e.type == Type::Open ? any(rng) % 8 : any(rng);
    e.yes = any(rng) % 4 == 0;
    return e;
}

// Runs a list from a fresh program; the index of the failing event and its message, if any.
std::optional<std::pair<int, QString>> run(const QList<Event>& events)
{
    MonkeyMessages boxes;
    auto previous = ui::setMessageService(std::make_unique<MonkeyMessages>());
    struct Forward : ui::MessageService {
        MonkeyMessages* m;
        explicit Forward(MonkeyMessages* mm) : m(mm) {}
        ui::MsgAnswer show(QWidget* p, const ui::Message& msg) override { return m->show(p, msg); }
    };
    ui::setMessageService(std::make_unique<Forward>(&boxes));
    std::optional<std::pair<int, QString>> failure;
    {
        // The recording voice, with the switch off at the start as in every run.
        test::RecordedSpeech speech;
        Program program;
        program.voice = &speech.voice();
        for (int i = 0; i < events.size() && !failure; ++i)
            if (auto error = program.apply(events[i], boxes))
                failure = std::make_pair(i, *error);
    }
    ui::setMessageService(std::move(previous));
    return failure;
}

// Shrinks a failing list by dropping chunks while it still fails.
QList<Event> shrink(QList<Event> events)
{
    for (int chunk = std::max(1, int(events.size()) / 2); chunk >= 1; chunk /= 2) {
        for (int start = 0; start < events.size();) {
            QList<Event> candidate = events.mid(0, start) + events.mid(start + chunk);
            if (!candidate.isEmpty() && run(candidate))
                events = candidate;
            else
                start += chunk;
        }
    }
    return events;
}

} // namespace

QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns on every raise(); hundreds of thousands of events would bury
// the test's own report under that one line.
void quietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String("does not support raise")))
        previousHandler(type, context, message);
}

class TestMonkey : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(quietRaise); }

    void randomEventsKeepEveryInvariant()
    {
        const int total = qEnvironmentVariableIsSet("MONKEY_EVENTS") ? qEnvironmentVariableIntValue("MONKEY_EVENTS") : 6000;
        const unsigned seed = qEnvironmentVariableIsSet("MONKEY_SEED") ? unsigned(qEnvironmentVariableIntValue("MONKEY_SEED")) : 20261214u;
        const int perRun = 2000;  // the program is started afresh every so many events
        std::mt19937 rng(seed);
        int done = 0;
        for (int runIndex = 0; done < total; ++runIndex) {
            QList<Event> events;
            for (int i = 0; i < perRun && done + i < total; ++i)
                events << randomEvent(rng);
            if (auto failure = run(events)) {
                const QList<Event> failing = events.mid(0, failure->first + 1);
                const QList<Event> shortest = shrink(failing);
                QString report = QStringLiteral("seed %1, run %2, event %3: %4\nshortest failing list (%5 events):\n")
                                     .arg(seed).arg(runIndex).arg(failure->first).arg(failure->second).arg(shortest.size());
                for (const Event& e : shortest)
                    report += QStringLiteral("  ") + e.describe() + QLatin1Char('\n');
                if (auto again = run(shortest))
                    report += QStringLiteral("which fails with: ") + again->second;
                QFAIL(qPrintable(report));
            }
            done += int(events.size());
        }
        qInfo("%d events from seed %u kept every invariant: %d verdicts, %d score resets, %d places filled, "
              "%d windows opened from the button table, %d message boxes, %d confirmed exits, "
              "%d events ending with the focus on a box, card or place, %d presses of the voice's controls",
              done, seed, stats.verdicts, stats.resets, stats.fills, stats.opens, stats.boxes, stats.restarts,
              stats.focused, stats.speech);
    }
};

QTEST_MAIN(TestMonkey)
#include "tst_monkey.moc"
