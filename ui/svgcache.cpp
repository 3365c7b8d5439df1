#include "ui/svgcache.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace nimbra::ui {

namespace {

QSvgRenderer* renderer(const QString& resource)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(resource);
    if (it == renderers.end())
        it = renderers.insert(resource, std::make_shared<QSvgRenderer>(resource));
    return it->get();
}

} // namespace

QSize svgNaturalSize(const QString& resource)
{
    return renderer(resource)->defaultSize();
}

namespace {

struct SvgKey {
    QString resource;
    int width, height;
    bool operator==(const SvgKey&) const = default;
};
size_t qHash(const SvgKey& k, size_t seed = 0) { return qHashMulti(seed, k.resource, k.width, k.height); }

} // namespace

QPixmap svgPixmap(const QString& resource, QSize logicalSize, qreal devicePixelRatio)
{
    static QHash<SvgKey, QPixmap> cache;
    const QSize device = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    const SvgKey key{resource, device.width(), device.height()};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;

    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (QSvgRenderer* r = renderer(resource); r->isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, QRectF(QPointF(0, 0), QSizeF(device)));
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

namespace {

// An icon that hands out the pixmaps it was given, as they are. Qt's own engine looks each
// request up in the pixmap cache under a key built as text, which the menu's animated icon
// would pay ten times a second.
class FixedIconEngine : public QIconEngine {
public:
    explicit FixedIconEngine(QList<QPixmap> pixmaps) : m_pixmaps(std::move(pixmaps)) {}

    QIconEngine* clone() const override { return new FixedIconEngine(m_pixmaps); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const QPixmap& p : m_pixmaps)
            sizes << p.size();
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return best(size, mode, state).size().boundedTo(size);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap p = best(size, mode, state);
        return p.size() == size || p.isNull() ? p : p.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap((QSizeF(rect.size()) * dpr).toSize(), mode, state));
    }

private:
    // The smallest pixmap at least as large as asked for, else the largest.
    QPixmap best(const QSize& size, QIcon::Mode, QIcon::State) const
    {
        QPixmap chosen;
        for (const QPixmap& p : m_pixmaps) {
            const bool fits = p.width() >= size.width() && p.height() >= size.height();
            const bool chosenFits = !chosen.isNull() && chosen.width() >= size.width() && chosen.height() >= size.height();
            if (chosen.isNull() || (fits && (!chosenFits || p.width() < chosen.width()))
                || (!fits && !chosenFits && p.width() > chosen.width()))
                chosen = p;
        }
        return chosen;
    }

    QList<QPixmap> m_pixmaps;
};

} // namespace

QIcon svgIcon(const QString& resource, std::initializer_list<int> sizes)
{
    static QHash<QString, QIcon> icons;
    QString key = resource;
    for (int size : sizes)
        key += QLatin1Char('|') + QString::number(size);
    auto it = icons.constFind(key);
    if (it != icons.constEnd())
        return *it;
    QList<QPixmap> pixmaps;
    for (int size : sizes) {
        // Kept in the straight-alpha format the window system takes, so handing the icon
        // over (ten times a second for the menu) needs no conversion.
        const QImage image = svgPixmap(resource, QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        pixmaps << QPixmap::fromImage(image, Qt::NoFormatConversion);
    }
    const QIcon icon(new FixedIconEngine(pixmaps));
    icons.insert(key, icon);
    return icon;
}

} // namespace nimbra::ui
