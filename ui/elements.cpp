#include "ui/elements.h"

#include "ui/svgcache.h"
#include "ui/text.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace nimbra::ui {

QString controlName(const char* name, int index)
{
    QString n = QString::fromLatin1(name);
    if (index >= 0)
        n += QStringLiteral("(%1)").arg(index);
    return n;
}

namespace {

QByteArray windowSecret(const QWidget* widget)
{
    QWidget* window = const_cast<QWidget*>(widget)->window();
    QByteArray secret = window->property("nimbraDragSecret").toByteArray();
    if (secret.isEmpty()) {
        secret = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        window->setProperty("nimbraDragSecret", secret);
    }
    return secret;
}

} // namespace

QMimeData* makeDragData(const QWidget* source, const QString& mimeType, const QByteArray& payload)
{
    auto* data = new QMimeData;
    data->setData(mimeType, windowSecret(source) + ':' + payload);
    return data;
}

std::optional<QByteArray> DropFilter::payload(const QWidget* self, const QMimeData* data) const
{
    if (m_type.isEmpty() || !data || !data->hasFormat(m_type))
        return std::nullopt;
    const QByteArray raw = data->data(m_type);
    const QByteArray secret = windowSecret(self) + ':';
    if (!raw.startsWith(secret))
        return std::nullopt;
    return raw.mid(secret.size());
}

std::optional<QByteArray> DropFilter::take(const QWidget* self, QDropEvent* event) const
{
    auto result = payload(self, event->mimeData());
    if (result)
        event->acceptProposedAction();
    else
        event->ignore();
    return result;
}

// ---------------------------------------------------------------- Label

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setMargin(0);
    setIndent(0);
}

void Label::setCaption(const QString& caption)
{
    m_caption = caption;
    const QString shown = displayText(caption);
    // QLabel reports its text to screen readers and announces each change itself.
    setText(shown);
    fitWords();
}

void Label::setNominalFont(const QFont& font)
{
    m_nominal = font;
    m_nominalKey.clear();
    fitWords();
}

void Label::fitWords()
{
    if (m_nominal.pixelSize() <= 0) {
        return;
    }
    QFont f = m_nominal;
    const int room = width() - contentsMargins().left() - contentsMargins().right();
    if (room > 0) {
        // The same captions come back at every opening: remember each fitted size.
        static QHash<QString, int> fitted;
        if (m_nominalKey.isEmpty())
            m_nominalKey = m_nominal.key();
        const QString key = text() + QChar(0) + m_nominalKey + QChar(0) + QString::number(room);
        auto it = fitted.constFind(key);
        if (it == fitted.constEnd()) {
            const QString shown = text();
            const QStringList words = shown.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            const auto widestAt = [&](int pixels) {
                f.setPixelSize(pixels);
                const QFontMetrics fm(f);
                int widest = 0;
                for (const QString& w : words)
                    widest = std::max(widest, fm.horizontalAdvance(w));
                return widest;
            };
            // Widths grow almost in proportion to the size: one measurement gives a close
            // guess, and each further size costs a font engine of its own.
            int size = m_nominal.pixelSize();
            const int widest = widestAt(size);
            if (widest > room) {
                size = std::max(6, size * room / widest);
                while (size > 6 && widestAt(size) > room)
                    --size;
            }
            it = fitted.insert(key, size);
        }
        f.setPixelSize(*it);
    }
    if (f != font()) {
        setFont(f);
        m_paintKey.clear();
    }
}

void Label::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    m_paintKey.clear();
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void Label::setBorder(bool border)
{
    m_border = border;
    m_paintKey.clear();
    setContentsMargins(border ? QMargins(2, 1, 1, 1) : QMargins());
    update();
}

void Label::paintEvent(QPaintEvent*)
{
    // Windows open again and again with the same captions: each caption is laid out and
    // rasterised once, then drawn from the pixmap cache.
    const qreal dpr = devicePixelRatioF();
    if (m_paintKey.isEmpty())
        m_paintKey = QStringLiteral("label|%1|%2|%3|").arg(font().key(), m_colour.name()).arg(m_border);
    const QString key = m_paintKey + QString::number(width()) + QLatin1Char('x') + QString::number(height())
        + QLatin1Char('@') + QString::number(dpr) + QLatin1Char('|') + text();
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap((QSizeF(size()) * dpr).toSize());
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
        if (m_border) {
            // The border keeps the window-text colour, whatever the caption's colour.
            p.setPen(QPen(QColor(Qt::black), 1));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    QPainter(this).drawPixmap(0, 0, pixmap);
}

void Label::setDropType(const QString& mimeType)
{
    m_drop.setDropType(mimeType);
    setAcceptDrops(m_drop.isDropTarget());
}

void Label::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_swallowRelease = false;
    event->accept();
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && !m_swallowRelease && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    m_swallowRelease = false;
    event->accept();
    if (click)
        emit clicked();
}

void Label::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click is not a click of its own.
    m_swallowRelease = true;
    emit doubleClicked();
}

void Label::dragEnterEvent(QDragEnterEvent* event)
{
    m_drop.take(this, event);
}

void Label::dragMoveEvent(QDragMoveEvent* event)
{
    m_drop.take(this, event);
}

void Label::dropEvent(QDropEvent* event)
{
    if (const auto payload = m_drop.take(this, event))
        emit dropped(*payload);
}

// ---------------------------------------------------------------- Shape

Shape::Shape(QWidget* parent, ShapeKind kind, Fill fill, const QColor& colour, int borderWidth)
    : QWidget(parent), m_kind(kind), m_fill(fill), m_colour(colour), m_borderWidth(borderWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::paintEvent(QPaintEvent*)
{
    // Shapes never change: each is drawn once per size and look, then blitted.
    const qreal dpr = devicePixelRatioF();
    if (m_paintKey.isEmpty())
        m_paintKey = QStringLiteral("shape|%1|%2|%3|%4|%5%6|")
                         .arg(int(m_kind))
                         .arg(int(m_fill))
                         .arg(m_colour.name())
                         .arg(m_borderWidth)
                         .arg(palette().color(QPalette::Base).name(), palette().color(QPalette::WindowText).name());
    const QString key = m_paintKey + QString::number(width()) + QLatin1Char('x') + QString::number(height())
        + QLatin1Char('@') + QString::number(dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap((QSizeF(size()) * dpr).toSize());
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        paintShape(pixmap);
        QPixmapCache::insert(key, pixmap);
    }
    QPainter(this).drawPixmap(0, 0, pixmap);
}

void Shape::paintShape(QPaintDevice& device) const
{
    QPainter p(&device);
    const QColor ground = palette().color(QPalette::Base);
    const QColor border = palette().color(QPalette::WindowText);

    // The border lies inside the shape's box, as thick as it is.
    const qreal half = m_borderWidth / 2.0;
    QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    if (m_kind == ShapeKind::Circle) {
        const qreal d = std::min(box.width(), box.height());
        box = QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    }
    const qreal radius = std::min(box.width(), box.height()) / 4.0;
    const auto draw = [&](const QBrush& brush) {
        p.setBrush(brush);
        switch (m_kind) {
        case ShapeKind::Rectangle: p.drawRect(box); break;
        case ShapeKind::Oval:
        case ShapeKind::Circle: p.drawEllipse(box); break;
        case ShapeKind::RoundedRectangle: p.drawRoundedRect(box, radius, radius); break;
        }
    };

    // Straight edges stay crisp; curves are smoothed.
    p.setRenderHint(QPainter::Antialiasing, m_kind != ShapeKind::Rectangle);
    p.setPen(Qt::NoPen);
    switch (m_fill) {
    case Fill::Solid:
    case Fill::Opaque:
        draw(m_colour);
        break;
    case Fill::White:
        draw(ground);
        break;
    case Fill::CrossHatch:
    case Fill::Vertical:
    case Fill::Horizontal: {
        draw(ground);
        const Qt::BrushStyle style = m_fill == Fill::CrossHatch ? Qt::DiagCrossPattern
            : m_fill == Fill::Vertical                        ? Qt::VerPattern
                                                              : Qt::HorPattern;
        // Hatch lines are single device pixels: no smoothing, which only blurs them.
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(QBrush(m_colour, style));
        p.setRenderHint(QPainter::Antialiasing, m_kind != ShapeKind::Rectangle);
        break;
    }
    }

    QPen pen(border, m_borderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (m_kind) {
    case ShapeKind::Rectangle: p.drawRect(box); break;
    case ShapeKind::Oval:
    case ShapeKind::Circle: p.drawEllipse(box); break;
    case ShapeKind::RoundedRectangle: p.drawRoundedRect(box, radius, radius); break;
    }
}

// ---------------------------------------------------------------- Line

Line::Line(QWidget* parent, QPoint from, QPoint to, const QColor& colour, int width)
    : QWidget(parent), m_from(from), m_to(to), m_colour(colour), m_width(width)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int pad = (width + 1) / 2 + 1;
    setGeometry(QRect(from, to).normalized().adjusted(-pad, -pad, pad, pad));
}

void Line::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(m_colour, m_width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(m_from - pos(), m_to - pos());
}

// ---------------------------------------------------------------- Picture

Picture::Picture(QWidget* parent) : QWidget(parent)
{
    updateMouseTransparency();
}

void Picture::setPicture(const QString& resource)
{
    if (resource == m_resource)
        return;
    m_resource = resource;
    update();
}

void Picture::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void Picture::setBorder(bool border)
{
    m_border = border;
    update();
}

void Picture::setInset(int pixels)
{
    m_inset = pixels;
    update();
}

void Picture::setBackground(const QColor& colour)
{
    m_background = colour;
    update();
}

void Picture::setDescription(const QString& description)
{
    setAccessibleName(description);
    setAccessibleDescription(description);
}

void Picture::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setMouseTracking(interactive);
    updateMouseTransparency();
}

void Picture::setDropType(const QString& mimeType)
{
    m_drop.setDropType(mimeType);
    setAcceptDrops(m_drop.isDropTarget());
    updateMouseTransparency();
}

void Picture::updateMouseTransparency()
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_interactive && !m_drop.isDropTarget());
}

void Picture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_background.isValid())
        p.fillRect(rect(), m_background);
    QRect area = rect();
    if (m_border)
        area.adjust(1, 1, -1, -1);
    if (!m_resource.isEmpty()) {
        const QSize size = m_stretch ? area.size() : svgNaturalSize(m_resource);
        const QPoint origin = area.topLeft() + QPoint(m_inset, m_inset);
        p.setClipRect(area);
        p.drawPixmap(origin, svgPixmap(m_resource, size, devicePixelRatioF()));
        p.setClipping(false);
    }
    if (m_border) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void Picture::mousePressEvent(QMouseEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    event->accept();
    emit pressed(event->button());
}

void Picture::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    event->accept();
    emit moved();
}

void Picture::dragEnterEvent(QDragEnterEvent* event)
{
    m_drop.take(this, event);
}

void Picture::dragMoveEvent(QDragMoveEvent* event)
{
    m_drop.take(this, event);
}

void Picture::dropEvent(QDropEvent* event)
{
    if (const auto payload = m_drop.take(this, event))
        emit dropped(*payload);
}

} // namespace nimbra::ui
