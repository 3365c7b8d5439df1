// Test builds of the page only: the program's own rules (app/selfcheck.h, the same the desktop
// random-event test checks), from inside it after every event of the browser's random-event
// test (tests/web_monkey.py). It reads and never changes anything.
#include "app/selfcheck.h"
#include "app/web/testhooks.h"

#include <QApplication>
#include <QEventLoop>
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

} // namespace

std::string testChecks()
{
    static SelfCheck rules;
    return rules.brokenRule().toStdString();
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
