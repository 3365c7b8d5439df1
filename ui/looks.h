#pragma once
#include <QCache>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>

namespace nimbra::ui {

// A small number standing for a font, so that what depends on a font can be remembered
// without spelling the font out as text each time.
int fontId(const QFont& font);

// Device pixel ratios as whole hundredths, for keys.
inline int dprKey(qreal dpr) { return qRound(dpr * 100); }

// Rendered pictures remembered by everything that decides their pixels. Windows open again
// and again with the same controls, so each look is drawn once and then copied.
// `limitKiB` bounds what is kept; the least recently used looks go first.
template <class Key>
class LookCache {
public:
    explicit LookCache(int limitKiB) : m_cache(limitKiB) {}

    const QPixmap* find(const Key& key) { return m_cache.object(key); }
    const QPixmap& insert(const Key& key, const QPixmap& pixmap)
    {
        const qsizetype kib = std::max<qsizetype>(1, qsizetype(pixmap.width()) * pixmap.height() * 4 / 1024);
        auto* stored = new QPixmap(pixmap);
        if (!m_cache.insert(key, stored, kib)) {
            // Larger than the whole cache: keep it just long enough to be drawn.
            m_spare = pixmap;
            return m_spare;
        }
        return *stored;
    }

private:
    QCache<Key, QPixmap> m_cache;
    QPixmap m_spare;
};

} // namespace nimbra::ui
