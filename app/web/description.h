#pragma once
#include <QRect>
#include <QRectF>
#include <QString>

class QAccessibleInterface;
class QWidget;

namespace nimbra::app {

// Where the program's screen lies on the page.
struct PageGeometry {
    QRectF canvas;  // CSS pixels, from the viewport's top-left corner
    QRect screen;   // Qt's logical pixels
};

// The one mapping from a rectangle of the program (Qt's global logical pixels) to the page
// (CSS pixels). The program's screen is drawn over the whole canvas, so this holds whatever
// scale factor or device pixel ratio Qt works at.
QRectF toPage(const QRect& global, const PageGeometry& page);

// The action a control offers (pressing, ticking, putting in the pot...): its first one that
// is not merely taking the focus; what a screen reader's default action in the page runs.
QString mainAction(QAccessibleInterface* iface);
// A window's or a control's id in the page: Qt's accessible id, by which the page asks back.
unsigned pageId(QAccessibleInterface* iface);

// A window and its controls as the page's mirror draws them, as JSON: its id, ARIA role
// ("dialog", or "alertdialog" for a message box), caption and place, and one entry per
// control (id, ARIA role, name, description, place, and the states it has).
QString describeWindow(QWidget* window, const PageGeometry& page);

} // namespace nimbra::app
