#pragma once
#include <string>

// The test page's hooks (its build only): what the browser tests read from inside the program.
namespace nimbra::app {

// The first of the program's rules broken, in words; empty when every rule holds.
std::string testChecks();
// A queued call that waits in an exec(), as a screen reader's action may.
void queuedWait();

} // namespace nimbra::app

// A wait under a function built not to suspend: it must trap on the test page.
void unlistedWait();
