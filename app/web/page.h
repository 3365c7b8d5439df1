#pragma once

// What the page's platform glue shares with the rest of app/web/.
namespace nimbra::app {

// The scale the page shows the program at: its fit to the viewport, or a QT_SCALE_FACTOR given
// from outside.
double pageScale();

} // namespace nimbra::app
