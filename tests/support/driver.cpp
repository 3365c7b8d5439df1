#include "support/driver.h"

#include <QTest>

namespace nimbra::test {

QPoint centreInWindow(QWidget* control)
{
    return control->mapTo(control->window(), control->rect().center());
}

void clickAt(QWidget* window, QPoint pos)
{
    QWidget* target = window->childAt(pos);
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, pos));
}

void clickControl(QWidget* control)
{
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

void doubleClickControl(QWidget* control)
{
    QTest::mouseDClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

QList<int> visibleIndices(ui::Form* form, const char* arrayName)
{
    QList<int> result;
    form->array<QWidget>(arrayName).forEach([&](int index, QWidget* w) {
        if (!w->isHidden())
            result << index;
    });
    return result;
}

} // namespace nimbra::test
