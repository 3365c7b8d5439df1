#ifndef __EMSCRIPTEN__
#include "app/platform.h"

namespace nimbra::app {

void preparePlatform() {}

void prepareActivityWindow(QWidget*) {}

} // namespace nimbra::app
#endif
