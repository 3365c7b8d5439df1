#include "ui/svgcache.h"

#include <QHash>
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

QIcon svgIcon(const QString& resource, std::initializer_list<int> sizes)
{
    static QHash<QString, QIcon> icons;
    QString key = resource;
    for (int size : sizes)
        key += QLatin1Char('|') + QString::number(size);
    auto it = icons.constFind(key);
    if (it != icons.constEnd())
        return *it;
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(svgPixmap(resource, QSize(size, size), 1.0));
    icons.insert(key, icon);
    return icon;
}

} // namespace nimbra::ui
