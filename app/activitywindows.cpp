#include "app/activitywindows.h"

#include "activities/fattori/frmdue.h"
#include "activities/ingredienti/frmtre.h"
#include "activities/inviaggio/frmuno.h"
#include "app/platform.h"

namespace nimbra::app {

ActivityWindows::ActivityWindows(std::vector<ActivityFactory> factories, QMargins expectedFrame)
    : m_factories(std::move(factories)), m_windows(m_factories.size()), m_expectedFrame(expectedFrame)
{
}

ActivityWindows::~ActivityWindows()
{
    closeAll();
}

ui::Form* ActivityWindows::open(int index)
{
    if (!has(index))
        return nullptr;
    QPointer<ui::Form>& w = m_windows[size_t(index)];
    if (!w) {
        w = m_factories[size_t(index)]();
        if (!w)
            return nullptr;
        w->setAttribute(Qt::WA_DeleteOnClose);
        prepareActivityWindow(w);
    }
    w->centreOnScreen(m_expectedFrame);
    w->show();
    placeActivityWindow(w);
    w->raise();
    w->activateWindow();
    // The question is heard as the window comes up, while the switch is on.
    w->readQuestion();
    return w;
}

ui::Form* ActivityWindows::window(int index) const
{
    return has(index) ? m_windows[size_t(index)].data() : nullptr;
}

void ActivityWindows::closeAll()
{
    for (QPointer<ui::Form>& w : m_windows) {
        delete w.data();
        w = nullptr;
    }
}

std::vector<ActivityFactory> programActivities()
{
    return {
        [] { return static_cast<ui::Form*>(inviaggio::createFrmUno()); },
        [] { return static_cast<ui::Form*>(fattori::createFrmDue()); },
        [] { return static_cast<ui::Form*>(ingredienti::createFrmTre()); },
    };
}

} // namespace nimbra::app
