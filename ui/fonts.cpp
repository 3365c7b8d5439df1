#include "ui/fonts.h"
#include "ui/twips.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace nimbra::ui {

namespace {

QString resolveFamily()
{
    QFont wanted(QStringLiteral("Comic Sans MS"));
    wanted.setStyleStrategy(QFont::NoFontMerging);
    if (QFontInfo(wanted).family().compare(QLatin1String("Comic Sans MS"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Comic Sans MS");

    QString family;
    for (const char* file : {":/assets/fonts/ComicNeue-Regular.otf", ":/assets/fonts/ComicNeue-Bold.otf",
                             ":/assets/fonts/ComicNeue-Italic.otf", ":/assets/fonts/ComicNeue-BoldItalic.otf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id >= 0 && family.isEmpty()) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family = families.first();
        }
    }
    return family.isEmpty() ? QStringLiteral("Comic Sans MS") : family;
}

} // namespace

QString fontFamily()
{
    static const QString family = resolveFamily();
    return family;
}

QFont font(double points, bool bold, bool italic)
{
    QFont f(fontFamily());
    f.setPixelSize(pixelsForPoints(points));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace nimbra::ui
