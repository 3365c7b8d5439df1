#pragma once

class QApplication;

namespace nimbra::app {

// The whole start-up: application identity, the single-instance check, the menu, the event loop.
int run(QApplication& application);

} // namespace nimbra::app
