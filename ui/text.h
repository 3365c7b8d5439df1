#pragma once
#include <QString>

namespace nimbra::ui {

// The program joins the lines of a multi-line text with a lone carriage return.
// Qt draws a lone CR as a blank, so it becomes a line feed only where the text is drawn.
inline QString displayText(QString text)
{
    text.replace(QChar(13), QChar(10));
    return text;
}

} // namespace nimbra::ui
