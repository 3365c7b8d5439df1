// Where no window manager can be asked before Qt starts (macOS): the generous frame.
#include "app/screen/frame.h"

#include <QString>

namespace nimbra::app {

QMargins windowManagerFrame(const QString&, QMargins generous)
{
    return generous;
}

} // namespace nimbra::app
