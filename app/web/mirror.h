#pragma once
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

} // namespace nimbra::app
