#ifndef __EMSCRIPTEN__
#include "app/platform.h"

namespace nimbra::app {

void preparePlatform() {}

void prepareActivityWindow(QWidget*) {}

void placeActivityWindow(QWidget*) {}

} // namespace nimbra::app
#endif
