#pragma once
#include "activities/activity.h"
#include "ui/form.h"

#include <QPointer>

#include <vector>

namespace nimbra::app {

// The one place that opens activity windows: at most one of each, built on first opening,
// re-centred and raised when already open, destroyed when the child closes it.
class ActivityWindows {
public:
    // The activities as they describe themselves, in menu order; an index below is a place
    // in this list. expectedFrame: the frame the window system will add, as the start-up
    // measured it.
    explicit ActivityWindows(std::vector<activities::ActivityInfo> activities, QMargins expectedFrame = {});
    ~ActivityWindows();

    int count() const { return int(m_activities.size()); }
    bool has(int index) const { return index >= 0 && index < count(); }
    const activities::ActivityInfo& info(int index) const { return m_activities[size_t(index)]; }
    // The activity the menu's button `slot` opens; -1 for a button no activity claims.
    int atMenuSlot(int slot) const;
    // Opens (or re-shows) activity index; nullptr for an index with no activity.
    ui::Form* open(int index);
    ui::Form* window(int index) const;
    void closeAll();

private:
    std::vector<activities::ActivityInfo> m_activities;
    std::vector<QPointer<ui::Form>> m_windows;
    QMargins m_expectedFrame;
};

// The program's activities (the catalogue), in menu order.
std::vector<activities::ActivityInfo> programActivities();

} // namespace nimbra::app
