#pragma once
#include "ui/elements.h"

#include <QObject>
#include <QString>

class QAccessibleInterface;
class QWidget;

namespace nimbra::ui {

// Lets screen readers see the controls a form paints itself: each has an accessible
// interface of its own (name, role, states, action, place), listed among the form's children.
// Safe to call more than once.
void installAccessibility();

// What a control tells of how things stand (its status line, a counter), as its accessible
// interface says it. The control keeps the role of what it is, a text, which the desktop's
// screen readers read as before (a status bar role would make each counter one there); the
// interface tells the rest through a text of its own (QAccessible::UserText, which no
// platform's bridge asks for), for readers that present such parts apart: the page's mirror
// makes them status regions.
Indicator indicatorOf(QAccessibleInterface* iface);

// News for screen readers. Most of them speak only what has the focus, so a verdict written
// in the status line would go unheard; an object in the notification role is spoken as soon
// as it shows, so this one hides and shows itself again with each piece of news.
class Announcement : public QObject {
    Q_OBJECT
public:
    explicit Announcement(QWidget* form);

    QWidget* form() const;
    QString text() const { return m_text; }
    bool isShown() const { return m_shown; }
    // How many pieces of news it has told.
    int count() const { return m_count; }
    void say(const QString& text);

private:
    QString m_text;
    bool m_shown = false;
    int m_count = 0;
};

} // namespace nimbra::ui
