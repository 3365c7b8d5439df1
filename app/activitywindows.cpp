/*
 * Keeps one window per catalogued activity, at the activity's index in the list, and builds each
 * only when its slot is empty. A built window deletes itself on close, which clears its QPointer,
 * so the next opening builds a fresh one. Every opening, new or repeated, re-centres, shows,
 * raises and activates the window, then reads its question.
 */
#include "app/activitywindows.h"

#include "activities/catalog.h"
#include "app/platform.h"

namespace nimbra::app {

ActivityWindows::ActivityWindows(std::vector<activities::ActivityInfo> activities, QMargins expectedFrame)
    : m_activities(std::move(activities)), m_windows(m_activities.size()), m_expectedFrame(expectedFrame)
{
}

int ActivityWindows::atMenuSlot(int slot) const
{
    if (slot < 0)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (m_activities[size_t(i)].menu.slot == slot)
            return i;
    return -1;
}

ActivityWindows::~ActivityWindows()
{
    closeAll();
}

ui::Form* ActivityWindows::open(int index)
{
    if (!has(index))
        return nullptr;
    // A reference, so the window created below is stored in the slot itself and found again on the
    // next opening.
    QPointer<ui::Form>& w = m_windows[size_t(index)];
    if (!w) {
        const auto create = m_activities[size_t(index)].create;
        w = create ? create() : nullptr;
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
        // Deleting a null pointer does nothing, so windows the child already closed are simply
        // skipped.
        delete w.data();
        w = nullptr;
    }
}

std::vector<activities::ActivityInfo> programActivities()
{
    const auto list = activities::catalogue();
    return {list.begin(), list.end()};
}

} // namespace nimbra::app
