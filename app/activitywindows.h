#pragma once
#include "ui/form.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace nimbra::app {

// Builds a new activity window; its load step runs inside.
using ActivityFactory = std::function<ui::Form*()>;

// The one place that opens activity windows: at most one of each, built on first opening,
// re-centred and raised when already open, destroyed when the child closes it.
class ActivityWindows {
public:
    // expectedFrame: the frame the window system will add, as the start-up measured it.
    explicit ActivityWindows(std::vector<ActivityFactory> factories, QMargins expectedFrame = {});
    ~ActivityWindows();

    int count() const { return int(m_factories.size()); }
    bool has(int index) const { return index >= 0 && index < count(); }
    // Opens (or re-shows) activity index; nullptr for an index with no activity.
    ui::Form* open(int index);
    ui::Form* window(int index) const;
    void closeAll();

private:
    std::vector<ActivityFactory> m_factories;
    std::vector<QPointer<ui::Form>> m_windows;
    QMargins m_expectedFrame;
};

// "In viaggio", "Fattori climatici", "Gli ingredienti del clima", in menu order.
std::vector<ActivityFactory> programActivities();

} // namespace nimbra::app
