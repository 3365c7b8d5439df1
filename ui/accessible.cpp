#include "ui/accessible.h"

#include "ui/form.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>

namespace nimbra::ui {

namespace {

class ElementAccessible : public QAccessibleObject {
public:
    explicit ElementAccessible(Element* element) : QAccessibleObject(element) {}

    Element* element() const { return static_cast<Element*>(object()); }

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
        default: return QString();
        }
    }
    QAccessible::Role role() const override { return element()->accessibleRole(); }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !element()->isVisible();
        s.offscreen = s.invisible;
        return s;
    }
    QRect rect() const override
    {
        const Element* e = element();
        return QRect(e->form()->mapToGlobal(e->pos()), e->size());
    }
};

// The form's own interface: its child widgets as usual, preceded by the controls it paints
// that have something to tell (every label; pictures, shapes and lines that are described).
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(Form* form) : QAccessibleWidget(form, QAccessible::Window) {}

    Form* form() const { return static_cast<Form*>(widget()); }

    QList<Element*> listed() const
    {
        QList<Element*> list;
        for (Element* e : form()->elements())
            if (e->accessibleRole() == QAccessible::StaticText || !e->accessibleText().isEmpty())
                list << e;
        return list;
    }

    int childCount() const override { return int(listed().size()) + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<Element*> elements = listed();
        if (index < 0)
            return nullptr;
        if (index < elements.size())
            return QAccessible::queryAccessibleInterface(elements[index]);
        return QAccessibleWidget::child(index - int(elements.size()));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const QList<Element*> elements = listed();
        for (qsizetype i = 0; i < elements.size(); ++i)
            if (elements[i] == child->object())
                return int(i);
        const int w = QAccessibleWidget::indexOfChild(child);
        return w < 0 ? -1 : int(elements.size()) + w;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (QAccessibleInterface* w = QAccessibleWidget::childAt(x, y))
            return w;
        const QPoint local = form()->mapFromGlobal(QPoint(x, y));
        const QList<Element*> elements = listed();
        for (auto it = elements.rbegin(); it != elements.rend(); ++it)
            if (!(*it)->isHidden() && (*it)->geometry().contains(local))
                return QAccessible::queryAccessibleInterface(*it);
        return nullptr;
    }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* e = qobject_cast<Element*>(object))
        return new ElementAccessible(e);
    if (auto* f = qobject_cast<Form*>(object))
        return new FormAccessible(f);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace nimbra::ui
