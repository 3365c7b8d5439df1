#include "ui/fonts.h"
#include "ui/looks.h"
#include "ui/twips.h"

#include <QFontDatabase>
#include <QStringList>

namespace nimbra::ui {

namespace {

bool comicSansInstalled()
{
    // The installed families, as they are: no alias resolution (which costs as much as
    // the rest of the start-up), and an alias to some other face is not the real font.
    return QFontDatabase::families().contains(QStringLiteral("Comic Sans MS"), Qt::CaseInsensitive);
}

// The embedded faces are registered one at a time, when a text first needs them, so the
// program does not pay at start-up for faces no window on screen uses.
QString embeddedFamily(bool bold, bool italic)
{
    static QString family;
    static bool loaded[2][2] = {};
    if (!loaded[bold][italic]) {
        loaded[bold][italic] = true;
        static const char* const files[2][2] = {
            {":/assets/fonts/ComicNeue-Regular.otf", ":/assets/fonts/ComicNeue-Italic.otf"},
            {":/assets/fonts/ComicNeue-Bold.otf", ":/assets/fonts/ComicNeue-BoldItalic.otf"},
        };
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(files[bold][italic]));
        if (id >= 0 && family.isEmpty()) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family = families.first();
        }
    }
    return family;
}

} // namespace

QString fontFamily()
{
    static const bool installed = comicSansInstalled();
    if (installed)
        return QStringLiteral("Comic Sans MS");
    const QString family = embeddedFamily(false, false);
    return family.isEmpty() ? QStringLiteral("Comic Sans MS") : family;
}

int fontId(const QFont& font)
{
    // Never freed: fonts must not outlive the application's font cache at exit.
    static auto* ids = new QHash<QFont, int>;
    auto it = ids->constFind(font);
    if (it == ids->constEnd())
        it = ids->insert(font, int(ids->size()) + 1);
    return *it;
}

QFont font(double points, bool bold, bool italic)
{
    // Windows ask for the same few fonts at every opening. Never freed: fonts must not
    // outlive the application's font cache at exit.
    static auto* made = new QHash<int, QFont>;
    const int key = qRound(points * 100) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
    if (auto it = made->constFind(key); it != made->constEnd())
        return *it;
    QString family = fontFamily();
    if (family != QLatin1String("Comic Sans MS"))
        family = embeddedFamily(bold, italic);
    QFont f(family);
    f.setPixelSize(pixelsForPoints(points));
    f.setBold(bold);
    f.setItalic(italic);
    made->insert(key, f);
    return f;
}

} // namespace nimbra::ui
