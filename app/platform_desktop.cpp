/*
 * Desktop versions of the platform hooks that have nothing to do there.
 */
#ifndef __EMSCRIPTEN__
#include "app/platform.h"

namespace nimbra::app {

void preparePlatform() {}

void prepareMenuWindow(QWidget*) {}

void prepareActivityWindow(QWidget*) {}

void placeActivityWindow(QWidget*) {}

} // namespace nimbra::app
#endif
