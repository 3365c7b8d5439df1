// Test builds of the page only: the program's own rules, checked from inside it after every
// event of the browser's random-event test (tests/web_monkey.py), as the desktop random-event
// test checks them. It reads and never changes anything.
#include "app/web/testhooks.h"
#include "state/quizstate.h"
#include "ui/anibutton.h"
#include "ui/elements.h"
#include "ui/form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <emscripten.h>

#include <string>

// The page's probe must never call into the program while it is suspended in an exec():
// embind then hands back a promise and takes over the suspended call's completion. Asyncify's
// state lives inside the module, so a test build shows it to the probe at start-up.
// The test page is linked with assertions, to fail loudly on a frame not built to suspend; one
// of them aborts at a second embind call (an event) made during one suspension, where the
// shipped page only drops the promise of the one before, which nothing awaits. The test page
// does as the shipped one.
EM_JS(void, nimbraShowAsyncify, (), {
    if (typeof Asyncify == "undefined")
        return;
    Module.nimbraAsyncify = Asyncify;
    const whenDone = Asyncify.whenDone;
    Asyncify.whenDone = function() {
        Asyncify.asyncPromiseHandlers = null;
        return whenDone.apply(this, arguments);
    };
});

EM_JS(void, nimbraQueuedWaitDone, (), { Module.nimbraQueuedWaitDone = true; });

namespace nimbra::app {
namespace {

[[maybe_unused]] const bool asyncifyShown = (nimbraShowAsyncify(), true);

const QStringList kIngredienti = {
    QStringLiteral("Altitudine"), QStringLiteral("Latitudine"), QStringLiteral("Vicinanza al mare"),
    QStringLiteral("Distanza dal mare"), QStringLiteral("Catene montuose"), QStringLiteral("Esposizione al sole"),
    QStringLiteral("Copertura vegetale"), QStringLiteral("Vulcani"), QStringLiteral("Presenza di animali"),
    QStringLiteral("Vie di comunicazione"), QStringLiteral("Vicinanza ai fiumi"), QStringLiteral("Longitudine"),
};

int shown(const ui::Form* form, const char* name)
{
    int n = 0;
    form->array<ui::Element>(name).forEach([&](int, ui::Element* e) { n += !e->isHidden(); });
    return n;
}

// The first rule broken, in words; empty when every rule holds.
QString brokenRule()
{
    const state::QuizState& q = state::quiz();
    if (!q.Controllato.isEmpty() && q.Controllato != state::SI && q.Controllato != state::NO)
        return QStringLiteral("Controllato is \"%1\"").arg(q.Controllato);
    for (int16_t v : {q.NumCorretti, q.NumErrati, q.NumGiustiParziali, q.NumErratiParziali, q.ErroriDiFila})
        if (v < 0)
            return QStringLiteral("a counter is negative");
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* f = qobject_cast<ui::Form*>(top);
        if (!f || !f->isVisible())
            continue;
        const QString name = f->objectName();
        for (int k = 0; k < 4; ++k)
            if (ui::Label* l = f->label("Label7", k); l && !digits.match(l->caption()).hasMatch())
                return QStringLiteral("counter %1 of %2 shows \"%3\"").arg(k).arg(name, l->caption());
        ui::Picture* smile = f->picture("Image3");
        ui::Picture* frown = f->picture("Image4");
        if (smile && frown && !smile->isHidden() && !frown->isHidden())
            return QStringLiteral("both faces on show in %1").arg(name);
        if (name == QLatin1String("FrmUno") && shown(f, "LBLProblema") != 1)
            return QStringLiteral("In viaggio shows %1 questions").arg(shown(f, "LBLProblema"));
        if (name == QLatin1String("FrmDue") && shown(f, "LBLProblema") > 1)
            return QStringLiteral("Fattori climatici shows %1 factor names").arg(shown(f, "LBLProblema"));
        if (name == QLatin1String("FrmDue") && shown(f, "Label9") > 1)
            return QStringLiteral("Fattori climatici shows %1 marks").arg(shown(f, "Label9"));
        if (name == QLatin1String("FrmTre")) {
            if (QWidget* help = f->button("AniPushButton3"); help && !help->isHidden())
                return QStringLiteral("the help button is on show in the pot window");
            QStringList pot;
            for (int k = 0; k < 7; ++k) {
                pot << f->label("LblIngr", k)->caption();
                if (!pot[k].isEmpty() && !kIngredienti.contains(pot[k]))
                    return QStringLiteral("pot place %1 holds \"%2\"").arg(k).arg(pot[k]);
            }
            // Since the last check: at most one ingredient in, into the first empty place.
            static QPointer<ui::Form> lastPotWindow;
            static QStringList lastPot;
            if (lastPotWindow == f) {
                int filled = 0;
                for (int k = 0; k < 7; ++k) {
                    if (!lastPot[k].isEmpty() || pot[k].isEmpty())
                        continue;
                    if (++filled > 1 || k != lastPot.indexOf(QString()))
                        return QStringLiteral("pot place %1 filled out of turn (%2, then %3)")
                            .arg(k).arg(lastPot.join(QLatin1Char('|')), pot.join(QLatin1Char('|')));
                }
            }
            lastPotWindow = f;
            lastPot = pot;
            int chosen = 0;
            f->array<ui::Picture>("picOption").forEach([&](int, ui::Picture* p) { chosen += p->isSelected(); });
            if (chosen > 1)
                return QStringLiteral("%1 cards chosen at once").arg(chosen);
        }
        if (ui::Element* focused = f->focusElement()) {
            if (focused->isHidden() || !focused->isFocusable())
                return QStringLiteral("the focus is on %1, hidden or not in the order").arg(focused->objectName());
            for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
                if (b->hasFocus())
                    return QStringLiteral("two focus marks in %1").arg(name);
        }
    }
    return {};
}

} // namespace

std::string testChecks()
{
    return brokenRule().toStdString();
}

// An exec() that ends by itself a moment later, for the two checks of suspending below.
void waitAMoment()
{
    static QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

// A queued call that waits in an exec(), as a screen reader's action may (it is queued, so it
// never runs inside the page's own callback): the way a page delivers queued calls must be
// built to suspend as well.
void queuedWait()
{
    QMetaObject::invokeMethod(qApp, [] {
        waitAMoment();
        nimbraQueuedWaitDone();
    }, Qt::QueuedConnection);
}

} // namespace nimbra::app

// Outside the program's namespace on purpose, so that its name is on no list of functions built
// to suspend: waiting here must trap at once, which shows the test page's guard is armed. Nothing
// runs after the wait, so without the guard the wait would go through unnoticed.
void unlistedWait()
{
    nimbra::app::waitAMoment();
}
