#pragma once
#include "ui/form.h"

#include <QStringList>

namespace nimbra::test {

// Clicks a control the way a child does: a left click in the middle of what is visible
// at that point of the window, so whatever lies on top receives it.
void clickAt(QWidget* window, QPoint pos);
void clickControl(QWidget* control);
void clickControl(const ui::Element* control);
// A double click as a real pointer sends it: press, release, a second press that comes
// with the double-click event, release. The first click reaches the control as a click of
// its own before the double click does.
void doubleClickAt(QWidget* window, QPoint pos);
void doubleClickControl(QWidget* control);
void doubleClickControl(const ui::Element* control);
// The control's position in its window's coordinates.
QPoint centreInWindow(const QWidget* control);
QPoint centreInWindow(const ui::Element* control);

// Controls of either kind (painted elements and buttons).
bool isHidden(const QObject* control);
QRect geometryOf(const QObject* control);

// The name of what has the keyboard focus: a button, or the form's focused control.
QString focusName();

// Names of the visible elements of an array, by index.
QList<int> visibleIndices(ui::Form* form, const char* arrayName);

} // namespace nimbra::test
