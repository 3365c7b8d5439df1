/*
 * Paints and drives AniButton. Each paint builds a ButtonLook key from everything that shapes the
 * image and takes the pixmap from a LookCache shared by all buttons, running paintFace only when
 * no equal key has been drawn yet. currentFrame picks the picture from the checked state, or else
 * from hover and press. The single-shot m_rest timer starts on enter and stops on leave, press and
 * hide; if the pointer still rests when it fires, pointed is emitted, while a touch or a Tab focus
 * move emits it at once.
 */
#include "ui/anibutton.h"

#include "ui/fonts.h"
#include "ui/looks.h"
#include "ui/reader.h"
#include "ui/svgcache.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace nimbra::ui {

namespace {

// Every input that changes the painted image; equal looks share one cached pixmap, so anything new
// that paintFace reads must be added here and in qHash, or buttons would show a stale picture.
struct ButtonLook {
    QString text, frame;
    int font;
    QRgb caption, face;
    int width, height, dpr;
    bool down, focus, enabled, unavailable, mark;
    bool operator==(const ButtonLook&) const = default;
};
// Hashes exactly the fields operator== compares, as QHash requires of equal keys.
size_t qHash(const ButtonLook& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.frame, k.font, k.caption, k.face, k.width, k.height, k.dpr, k.down, k.focus,
                      k.enabled, k.unavailable, k.mark);
}

} // namespace

AniButton::AniButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestMs);
    connect(&m_rest, &QTimer::timeout, this, [this] {
        if (m_hover && isVisible())
            emit pointed();
    });
    // A switch shows its state at once.
    connect(this, &QAbstractButton::toggled, this, [this] {
        update();
        // The event is built only while an assistive client listens, and it marks the checked flag
        // alone as changed.
        if (QAccessible::isActive()) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
    });
}

void AniButton::setUnavailable(bool unavailable, const QString& why)
{
    // The button stays enabled and clickable; it is only drawn greyed, with the reason given both
    // as tooltip and as accessible description, and both cleared when it becomes available again.
    m_unavailable = unavailable;
    setToolTip(unavailable ? why : QString());
    setAccessibleDescription(unavailable ? why : QString());
    update();
}

void AniButton::setReadingMark(bool shown)
{
    // No repaint when nothing changes.
    if (shown == m_readingMark)
        return;
    m_readingMark = shown;
    update();
}

void AniButton::mousePressEvent(QMouseEvent* event)
{
    // A press cancels the pending rest, so clicking does not also count as pointing after the
    // delay.
    m_rest.stop();
    // A finger touching the button points at it, as the resting pointer does.
    if (event->pointingDevice() && event->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen)
        emit pointed();
    QAbstractButton::mousePressEvent(event);
}

void AniButton::hideEvent(QHideEvent* event)
{
    // Stopping the timer keeps a hidden button from emitting pointed.
    m_rest.stop();
    reader().unmark(this);
    QAbstractButton::hideEvent(event);
}

void AniButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // Only focus moves by Tab or Shift+Tab count as pointing; focus taken by a click does not.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        emit pointed();
}

void AniButton::setFrames(const QString& first, const QString& second)
{
    m_frames[0] = first;
    m_frames[1] = second;
    update();
}

int AniButton::currentFrame() const
{
    // For a switch the checked state alone picks the frame, whatever the hover; otherwise hover or
    // a held press shows the second frame.
    if (isCheckable())
        return isChecked() ? 1 : 0;
    return (m_hover || isDown()) ? 1 : 0;
}

void AniButton::setCaptionColour(const QColor& colour)
{
    m_caption = colour;
    update();
}

QColor AniButton::captionColour() const
{
    // An unset (invalid) colour falls back to the palette's button text.
    return m_caption.isValid() ? m_caption : palette().color(QPalette::ButtonText);
}

void AniButton::setFaceColour(const QColor& colour)
{
    m_face = colour;
    update();
}

QSize AniButton::sizeHint() const
{
    // The hint is the current size, so a layout keeps whatever size the button was given.
    return size();
}

void AniButton::paintEvent(QPaintEvent*)
{
    // Every window shows the same few buttons in the same few states: each state is drawn
    // once, then copied.
    static LookCache<ButtonLook> looks(4 * 1024);
    const qreal dpr = devicePixelRatioF();
    const QColor face = m_face.isValid() ? m_face : palette().color(QPalette::Button);
    // Disabled buttons use the disabled palette colour in the key, matching what paintFace draws.
    const QColor caption = isEnabled() ? captionColour() : palette().color(QPalette::Disabled, QPalette::ButtonText);
    const QPixmap& pixmap = looks.obtain({text(), m_frames[currentFrame()], fontId(font()), caption.rgba(), face.rgba(),
                                          width(), height(), dprKey(dpr), isDown() || isChecked(), hasFocus(), isEnabled(),
                                          m_unavailable, m_readingMark},
                                         [&] {
                                             // On a cache miss: a pixmap pre-filled with the face
                                             // colour at this pixel ratio, painted by paintFace,
                                             // with the painter ended before the pixmap is
                                             // returned and stored.
                                             QPixmap fresh = blankPixmap(size(), dpr, face);
                                             QPainter p(&fresh);
                                             paintFace(p);
                                             p.end();
                                             return fresh;
                                         });
    QPainter(this).drawPixmap(0, 0, pixmap);
}

void AniButton::paintFace(QPainter& p) const
{
    const QRect r = rect();
    const QColor face = m_face.isValid() ? m_face : palette().color(QPalette::Button);
    p.fillRect(r, face);

    // A classic raised bevel, sunken while pressed.
    const bool down = isDown() || isChecked();
    // Swapping light and dark edges turns the raised bevel into a sunken one.
    const QColor light = down ? QColor(64, 64, 64) : QColor(255, 255, 255);
    const QColor dark = down ? QColor(255, 255, 255) : QColor(64, 64, 64);
    const QColor mid = face.darker(140);
    p.setPen(QColor(0, 0, 0));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(light);
    p.drawLine(1, 1, r.width() - 3, 1);
    p.drawLine(1, 1, 1, r.height() - 3);
    p.setPen(dark);
    p.drawLine(1, r.height() - 2, r.width() - 2, r.height() - 2);
    p.drawLine(r.width() - 2, 1, r.width() - 2, r.height() - 2);
    if (!down) {
        p.setPen(mid);
        p.drawLine(2, r.height() - 3, r.width() - 3, r.height() - 3);
        p.drawLine(r.width() - 3, 2, r.width() - 3, r.height() - 3);
    }

    // While pressed, picture and caption move one pixel right and down, as if pushed in.
    const QPoint shift = down ? QPoint(1, 1) : QPoint(0, 0);
    QRect inner = r.adjusted(4, 3, -4, -3).translated(shift);

    // Picture on the left, caption beside it; on a tall, narrow button the picture goes on top.
    const QString& frame = m_frames[currentFrame()];
    QRect textArea = inner;
    if (!frame.isEmpty()) {
        const QSize ps = svgNaturalSize(frame);
        // Example: a picture 20 high needs a button at least 52 high and narrower than three times
        // its height; a 60 by 60 button puts it on top, a 120 by 30 one puts it at the left.
        const bool onTop = r.height() >= 2 * ps.height() + 12 && r.width() < 3 * r.height();
        QPoint at;
        if (onTop) {
            at = QPoint(inner.center().x() - ps.width() / 2, inner.top() + 2);
            textArea.setTop(at.y() + ps.height() + 2);
        } else {
            at = QPoint(inner.left() + 2, inner.center().y() - ps.height() / 2 + 1);
            textArea.setLeft(at.x() + ps.width() + 4);
        }
        // Greyed without a voice: the picture faded, the caption in the disabled colour.
        p.setOpacity(m_unavailable ? 0.35 : 1.0);
        p.drawPixmap(at, svgPixmap(frame, ps, p.device()->devicePixelRatioF()));
        p.setOpacity(1.0);
    }

    p.setFont(font());
    p.setPen(isEnabled() && !m_unavailable ? captionColour()
                                           : palette().color(QPalette::Disabled, QPalette::ButtonText));
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    p.drawText(textArea, flags, text());

    if (hasFocus()) {
        // The focus mark hugs the caption's bounding box with a small margin, clipped to the inner
        // area; the dotted rectangle drawn over the style's frame keeps the mark visible even
        // under a style that draws none.
        QRect focus = p.boundingRect(textArea, flags, text()).adjusted(-2, -1, 2, 1) & inner;
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = focus;
        opt.backgroundColor = face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
        p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
        p.drawRect(focus);
    }

    if (m_readingMark) {
        // The reading mark: a solid orange band along the bottom, never a ring like the focus.
        const QRect band(r.left() + 3, r.bottom() - 5, r.width() - 6, 4);
        p.fillRect(band, readingMarkColour());
    }
}

void AniButton::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeats are ignored, so holding Enter clicks once; every other key, Space included,
    // goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AniButton::enterEvent(QEnterEvent* event)
{
    // Hovering shows the second frame and starts the rest timer that can lead to pointed.
    m_hover = true;
    m_rest.start();
    update();
    QAbstractButton::enterEvent(event);
}

void AniButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    m_rest.stop();
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace nimbra::ui
