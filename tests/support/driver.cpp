/*
 * Test helpers that act on windows the way a real pointer does, and read controls of both kinds.
 * Widgets and painted ui::Element controls each get their own overloads. Clicks at a window point
 * go to whatever child lies there, and double clicks look up the target again after the first
 * click. The query helpers accept either kind through qobject_cast.
 */
#include "support/driver.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <tuple>

namespace nimbra::test {

QPoint centreInWindow(const QWidget* control)
{
    return control->mapTo(control->window(), control->rect().center());
}

QPoint centreInWindow(const ui::Element* control)
{
    return control->mapTo(control->window(), control->rect().center());
}

void clickAt(QWidget* window, QPoint pos)
{
    // childAt gives the deepest visible child at that point; empty space falls back to the window
    // itself, and the point is mapped into the target's coordinates.
    QWidget* target = window->childAt(pos);
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, pos));
}

void clickControl(QWidget* control)
{
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

void clickControl(const ui::Element* control)
{
    // The click is sent to the element's form, at the centre of the element's geometry, rather
    // than to the element.
    QTest::mouseClick(control->form(), Qt::LeftButton, Qt::NoModifier, control->geometry().center());
}

namespace {

// The widget a pointer at `pos` of the window reaches, and the point in its coordinates.
std::pair<QWidget*, QPoint> under(QWidget* window, QPoint pos)
{
    QWidget* target = window->childAt(pos);
    if (!target)
        target = window;
    return {target, target->mapFrom(window, pos)};
}

} // namespace

void doubleClickAt(QWidget* window, QPoint pos)
{
    // The QPointer becomes null if the first click deletes the window, which the check below
    // relies on.
    QPointer<QWidget> alive(window);
    auto [target, local] = under(window, pos);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
    // The first click may have closed the window, or put something else under the pointer.
    if (!alive)
        return;
    std::tie(target, local) = under(window, pos);
    // Guards the second target, since its own press may delete it before the double-click and
    // release.
    QPointer<QWidget> second(target);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    if (second)
        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, local);  // only the double-click event
    if (second)
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
}

void doubleClickControl(QWidget* control)
{
    doubleClickAt(control->window(), centreInWindow(control));
}

void doubleClickControl(const ui::Element* control)
{
    doubleClickAt(control->form(), control->geometry().center());
}

bool isHidden(const QObject* control)
{
    if (auto* e = qobject_cast<const ui::Element*>(control))
        return e->isHidden();
    if (auto* w = qobject_cast<const QWidget*>(control))
        return w->isHidden();
    // An object of neither kind counts as hidden, and geometryOf gives an empty rectangle for it.
    return true;
}

QRect geometryOf(const QObject* control)
{
    if (auto* e = qobject_cast<const ui::Element*>(control))
        return e->geometry();
    if (auto* w = qobject_cast<const QWidget*>(control))
        return w->geometry();
    return {};
}

QList<int> visibleIndices(ui::Form* form, const char* arrayName)
{
    QList<int> result;
    form->array<QObject>(arrayName).forEach([&](int index, QObject* c) {
        if (!isHidden(c))
            result << index;
    });
    return result;
}

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    if (auto* form = qobject_cast<ui::Form*>(w))
        return form->focusElement() ? form->focusElement()->objectName() : form->objectName();
    return w ? w->objectName() : QString();
}

} // namespace nimbra::test
