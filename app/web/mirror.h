#pragma once
#include <QRect>
#include <QRectF>
#include <QString>

class QWidget;

namespace nimbra::app {

// In a page, the browser sees one canvas. This keeps a mirror of every shown window's
// accessible tree in the page (packaging/web/specchio.js draws it): a dialog per window, one
// element per control with its role, name, description, states and place over the canvas,
// the keyboard focus in step both ways, the controls' actions run from the page, and the
// program's news in a live region. Called once, after QApplication exists.
void installPageAccessibility();

// Whether Qt's accessibility was active before the mirror turned it on (a page has no
// screen-reader bridge of its own that would).
bool accessibilityActiveBeforeMirror();

// Where the program's screen lies on the page.
struct PageGeometry {
    QRectF canvas;  // CSS pixels, from the viewport's top-left corner
    QRect screen;   // Qt's logical pixels
};

// The one mapping from a rectangle of the program (Qt's global logical pixels) to the page
// (CSS pixels). The program's screen is drawn over the whole canvas, so this holds whatever
// scale factor or device pixel ratio Qt works at.
QRectF toPage(const QRect& global, const PageGeometry& page);

// A window and its controls as the page's mirror draws them, as JSON: its id, ARIA role
// ("dialog", or "alertdialog" for a message box), caption and place, and one entry per
// control (id, ARIA role, name, description, place, and the states it has).
QString describeWindow(QWidget* window, const PageGeometry& page);

} // namespace nimbra::app
