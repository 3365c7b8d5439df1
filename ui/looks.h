#pragma once
#include <QCache>
#include <QColor>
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

// A pixmap of `logical` size for the given pixel density, filled with `ground`.
inline QPixmap blankPixmap(QSize logical, qreal dpr, const QColor& ground)
{
    QPixmap pixmap((QSizeF(logical) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(ground);
    return pixmap;
}

// Rendered pictures remembered by everything that decides their pixels. Windows open again
// and again with the same controls, so each look is drawn once and then copied.
// `limitKiB` bounds what is kept; the least recently used looks go first.
// A picture drawn at an offset inside its control's box (transparent margins cut away).
struct Drawn {
    QPixmap pixmap;
    QPoint offset;
};

inline const QPixmap& pixmapOf(const QPixmap& p) { return p; }
inline const QPixmap& pixmapOf(const Drawn& d) { return d.pixmap; }

template <class Key, class Value = QPixmap>
class LookCache {
public:
    explicit LookCache(int limitKiB) : m_cache(limitKiB) {}

    // The look for `key`, drawn by `render()` the first time it is asked for.
    template <class Render>
    const Value& obtain(const Key& key, Render render)
    {
        if (const Value* known = m_cache.object(key))
            return *known;
        return insert(key, render());
    }

private:
    const Value& insert(const Key& key, const Value& value)
    {
        const QPixmap& p = pixmapOf(value);
        const qsizetype kib = std::max<qsizetype>(1, qsizetype(p.width()) * p.height() * 4 / 1024);
        auto* stored = new Value(value);
        if (!m_cache.insert(key, stored, kib)) {
            // Larger than the whole cache: keep it just long enough to be drawn.
            m_spare = value;
            return m_spare;
        }
        return *stored;
    }

    QCache<Key, Value> m_cache;
    Value m_spare;
};

// The mark of the words being read aloud: an orange band under them (and a pale highlighter
// over a caption), which no one takes for the dark blue focus ring.
inline QColor readingMarkColour() { return QColor(235, 110, 0); }
inline QColor readingHighlightColour() { return QColor(255, 225, 60, 110); }

} // namespace nimbra::ui
