#pragma once
#include <QObject>
#include <QString>

class QWidget;

namespace nimbra::ui {

// Lets screen readers see the controls a form paints itself: each has an accessible
// interface of its own (name, role, states, action, place), listed among the form's children.
// Safe to call more than once.
void installAccessibility();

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
