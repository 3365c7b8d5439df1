#pragma once
#include <QMargins>

class QApplication;

namespace nimbra::app {

// The whole start-up: application identity, the single-instance check, the menu, the event
// loop. expectedFrame is the frame the window system will add to each window, as measured
// before the application object (none when nothing was measured).
int run(QApplication& application, QMargins expectedFrame = {}, bool readAloud = false);

} // namespace nimbra::app
