#pragma once
#include <QFont>
#include <QString>

namespace nimbra::ui {

// "Comic Sans MS" where it is installed, otherwise the embedded Comic Neue.
QString fontFamily();

QFont font(double points, bool bold = false, bool italic = false);

} // namespace nimbra::ui
