/*
 * Desktop platform hooks: every preparation and placement step does nothing, the menu icon shows,
 * and read-aloud is never asked.
 */
#include "app/platform.h"

namespace nimbra::app {

void preparePlatform() {}

void prepareMenuWindow(QWidget*) {}

void startScreenReaderSupport() {}

bool menuIconShown()
{
    return true;
}

void prepareActivityWindow(QWidget*) {}

void placeActivityWindow(QWidget*) {}

bool readAloudAsked()
{
    return false;
}

} // namespace nimbra::app
