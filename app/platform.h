#pragma once

class QWidget;

namespace nimbra::app {

// What differs between a desktop and a browser page, kept out of everything else.

// Before QApplication exists: in a page, the scale at which an activity window fits the
// browser's viewport. Nothing on the desktop.
void preparePlatform();

// The menu, once built. In a page it covers the whole canvas and the window a click activates
// comes to the front: there the menu goes back behind the activities whenever it is activated,
// so that a click on it never hides them. A page also takes a new scale from here on whenever
// a resize or a rotation changes what fits, the program running on.
void prepareMenuWindow(QWidget* menu);

// Screen readers, from the first window on. A desktop needs nothing here: Qt's own bridge
// (AT-SPI, UI Automation) serves them. A page has none, and keeps a mirror of the windows'
// accessible trees in its document instead (app/web/mirror.h).
void startScreenReaderSupport();

// Whether the menu's window shows its icon. A page shows none (the menu has no title bar),
// so there the thermometer is not drawn for it at all, which shortens the start.
bool menuIconShown();

// A new activity window. In a page every ordinary top-level window covers the whole canvas
// with no title bar and so no close box: an activity is made a dialog there, which keeps its
// own size, caption and close box over the menu.
void prepareActivityWindow(QWidget* window);

// An activity window just shown. A page places a dialog at its top left: it is centred here,
// frame and all, now that the frame is known.
void placeActivityWindow(QWidget* window);

// Whether "Leggi ad alta voce" is asked for at the start by the page's address ("?leggi", so
// that a teacher can share a link with the voice on). Never on a desktop, where --leggi does it.
bool readAloudAsked();

} // namespace nimbra::app
