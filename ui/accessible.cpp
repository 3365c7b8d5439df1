/*
 * Gives Qt's accessibility layer an interface for each object the form paints itself, for the
 * Announcement object, for the Form window and for AniButton, all built by one factory that
 * installAccessibility registers once. FormAccessible puts the painted controls it lists and the
 * announcement ahead of its real child widgets, so child indexes 0 to n-1 are painted objects and
 * the rest are the widget indexes shifted by n. The interfaces of painted controls and of the
 * announcement are leaves whose parent is the form's interface. Each control also carries an
 * indicator word under a text of its own, which indicatorOf reads back.
 */
#include "ui/accessible.h"

#include "ui/form.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QWidget>

namespace nimbra::ui {

namespace {

// The text of an accessible interface that tells what a control indicates.
constexpr QAccessible::Text kIndicatorText = QAccessible::UserText;

// Indicator::None gives an empty word; indicatorOf compares only against the StatusLine and
// Counter words, so an empty or unknown word reads back as None.
QString indicatorWord(Indicator indicator)
{
    switch (indicator) {
    case Indicator::StatusLine: return QStringLiteral("status line");
    case Indicator::Counter: return QStringLiteral("counter");
    case Indicator::None: break;
    }
    return {};
}

// Wraps one painted Element; it also serves the action interface, which interface_cast hands out
// as this same object.
class ElementAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit ElementAccessible(Element* element) : QAccessibleObject(element) {}

    // The factory builds this only for objects that qobject_cast accepts as Element, which the
    // static_cast relies on.
    Element* element() const { return static_cast<Element*>(object()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return QAccessibleObject::interface_cast(type);
    }

    // A leaf whose parent is the form, matching FormAccessible listing it among its children.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(element()->form()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QWindow* window() const override { return element()->form()->windowHandle(); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return element()->accessibleText();
        case QAccessible::Description: return element()->accessibleDescription();
        case kIndicatorText: return indicatorWord(element()->indicator());
        default: return QString();
        }
    }
    QAccessible::Role role() const override { return element()->accessibleRole(); }
    // Built afresh from the element on every call; offscreen follows invisible, and checkable is
    // set only when checked() holds a value, so a control without a checked state reports neither
    // flag.
    QAccessible::State state() const override
    {
        const Element* e = element();
        QAccessible::State s;
        s.invisible = !e->isVisible();
        s.offscreen = s.invisible;
        s.focusable = e->isFocusable();
        s.focused = e->hasFocus();
        if (const auto checked = e->checked()) {
            s.checkable = true;
            s.checked = *checked;
        }
        s.selectable = e->isSelectable();
        s.selected = e->isSelected();
        return s;
    }
    QRect rect() const override
    {
        const Element* e = element();
        // Element positions are local to the form; mapping through the form gives the screen
        // rectangle that screen readers expect.
        return QRect(e->form()->mapToGlobal(e->pos()), e->size());
    }

    // The one action of a control, while it and its window are shown.
    QStringList actionNames() const override
    {
        const Element* e = element();
        if (e->action().isEmpty() || !e->isVisible())
            return {};
        return {e->action()};
    }
    QString localizedActionName(const QString& name) const override
    {
        // Any other name gets an empty string; the description reuses the same localized text.
        return name == element()->action() ? element()->localizedAction() : QString();
    }
    QString localizedActionDescription(const QString& name) const override { return localizedActionName(name); }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // Space is offered only for a focusable element, since a key can reach only the control
        // that has the focus.
        return name == element()->action() && element()->isFocusable() ? QStringList{QStringLiteral("Space")}
                                                                       : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // Names other than the element's own action are ignored.
        if (name == element()->action())
            element()->trigger();
    }
};

// The animated button as Qt's own push button shows it (role, caption, pressed state, the
// press action), except that a button out of sight, hidden itself or in a closed window,
// offers no action and runs none: Qt's standard interface would press even a hidden one.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(AniButton* button) : QAccessibleWidget(button, QAccessible::PushButton) {}

    AniButton* button() const { return static_cast<AniButton*>(widget()); }
    // A disabled button offers no action either, in addition to a hidden one.
    bool offersActions() const { return button()->isVisible() && button()->isEnabled(); }

    QString text(QAccessible::Text t) const override
    {
        // With no accessible name set, the caption stands in with every '&' mnemonic marker
        // removed, so a caption "&Ok" is read as "Ok".
        if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
            QString caption = button()->text();
            return caption.remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // pressed follows isDown, so a button held down reads as pressed.
        s.pressed = button()->isDown();
        // A switch tells its state as checked.
        s.checkable = button()->isCheckable();
        s.checked = button()->isCheckable() && button()->isChecked();
        return s;
    }
    QStringList actionNames() const override
    {
        if (!offersActions())
            return {};
        // The press action comes first, followed by whatever actions the base widget interface
        // lists.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == pressAction() && offersActions() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        if (!offersActions())
            return;
        // Other names pass to the base interface, still only while offersActions holds.
        if (name == pressAction())
            button()->animateClick();  // shows itself pressed for a moment, as Qt's buttons do
        else
            QAccessibleWidget::doAction(name);
    }
};

// The interface of the Announcement: a leaf in the notification role whose name is the latest text
// it was given.
class AnnouncementAccessible : public QAccessibleObject {
public:
    explicit AnnouncementAccessible(Announcement* a) : QAccessibleObject(a) {}
    Announcement* announcement() const { return static_cast<Announcement*>(object()); }

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(announcement()->form());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QWindow* window() const override { return announcement()->form()->windowHandle(); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? announcement()->text() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // Hidden both before the first piece of news and while the form itself is not visible.
        s.invisible = !announcement()->isShown() || !announcement()->form()->isVisible();
        s.offscreen = s.invisible;
        return s;
    }
    QRect rect() const override
    {
        const QWidget* f = announcement()->form();
        // Spans the whole form, since the announcement has no place of its own.
        return QRect(f->mapToGlobal(QPoint(0, 0)), f->size());
    }
};

// The form's own interface: its child widgets as usual, preceded by the controls it paints
// that have something to tell (every label; pictures, shapes and lines that are described).
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(Form* form) : QAccessibleWidget(form, QAccessible::Window) {}

    Form* form() const { return static_cast<Form*>(widget()); }

    // Rebuilt on every call in the order of form()->elements(), with the announcement last; an
    // element that gains or loses its text or focusability therefore moves every index after it.
    QList<QObject*> listed() const
    {
        QList<QObject*> list;
        for (Element* e : form()->elements())
            if (qobject_cast<Label*>(e) || e->isFocusable() || !e->accessibleText().isEmpty())
                list << e;
        if (QObject* news = form()->announcement())
            list << news;
        return list;
    }

    QAccessibleInterface* focusChild() const override
    {
        // A focused painted control takes precedence over the widget that holds Qt's focus.
        if (Element* e = form()->focusElement())
            return QAccessible::queryAccessibleInterface(e);
        return QAccessibleWidget::focusChild();
    }

    int childCount() const override { return int(listed().size()) + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QObject*> elements = listed();
        if (index < 0)
            return nullptr;
        if (index < elements.size())
            return QAccessible::queryAccessibleInterface(elements[index]);
        // Example: with 3 listed objects, index 4 is the base interface's child 1.
        return QAccessibleWidget::child(index - int(elements.size()));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const QList<QObject*> elements = listed();
        for (qsizetype i = 0; i < elements.size(); ++i)
            if (elements[i] == child->object())
                return int(i);
        // The reverse of child(): base index w becomes listed size + w, and a child known to
        // neither gives -1.
        const int w = QAccessibleWidget::indexOfChild(child);
        return w < 0 ? -1 : int(elements.size()) + w;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Real child widgets are hit-tested first, then the painted controls.
        if (QAccessibleInterface* w = QAccessibleWidget::childAt(x, y))
            return w;
        const QPoint local = form()->mapFromGlobal(QPoint(x, y));
        const std::vector<Element*>& elements = form()->elements();
        // Searched from last to first, so where two controls overlap the later one wins;
        // indexOfChild keeps only those the form actually lists.
        for (auto it = elements.rbegin(); it != elements.rend(); ++it)
            if (!(*it)->isHidden() && (*it)->geometry().contains(local))
                if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(*it); i && indexOfChild(i) >= 0)
                    return i;
        return nullptr;
    }
};

// Returns null for any other object, so Qt falls back to its own interfaces for it.
QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* e = qobject_cast<Element*>(object))
        return new ElementAccessible(e);
    if (auto* a = qobject_cast<Announcement*>(object))
        return new AnnouncementAccessible(a);
    if (auto* f = qobject_cast<Form*>(object))
        return new FormAccessible(f);
    if (auto* b = qobject_cast<AniButton*>(object))
        return new ButtonAccessible(b);
    return nullptr;
}

} // namespace

Announcement::Announcement(QWidget* form) : QObject(form)
{
    setObjectName(QStringLiteral("annuncio"));
}

QWidget* Announcement::form() const
{
    return static_cast<QWidget*>(parent());
}

// Counts every call. When a reader is attached and the news is already shown, it first reports a
// hide, so the show after it counts as a fresh appearance and is spoken again. The text and shown
// flag are updated even with no reader attached, so state() is correct when one attaches later.
void Announcement::say(const QString& text)
{
    ++m_count;
    const bool active = QAccessible::isActive();
    if (m_shown && active) {
        m_shown = false;
        QAccessibleEvent hide(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hide);
    }
    m_text = text;
    m_shown = true;
    if (active) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        QAccessibleEvent show(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&show);
    }
}

// Reads the word back from the interface's own text; a null interface or an unmatched word gives
// None.
Indicator indicatorOf(QAccessibleInterface* iface)
{
    if (!iface)
        return Indicator::None;
    const QString word = iface->text(kIndicatorText);
    for (const Indicator i : {Indicator::StatusLine, Indicator::Counter})
        if (word == indicatorWord(i))
            return i;
    return Indicator::None;
}

void installAccessibility()
{
    // A function-local static is initialized once, so repeated calls register the factory a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace nimbra::ui
