#include "app/singleinstance.h"

namespace nimbra::app {

// In a browser each tab is its own copy of the program, with nothing shared to guard.
SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    return true;
}

} // namespace nimbra::app
