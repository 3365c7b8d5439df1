#pragma once
#include <QMargins>

class QString;

namespace nimbra::app {

// The frame the window manager will put round a normal window on Qt's platform of that name,
// in the screen's pixels: none without a manager; generous where it cannot be told.
QMargins windowManagerFrame(const QString& platform, QMargins generous);

} // namespace nimbra::app
