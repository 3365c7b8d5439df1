/*
 * Implements the windowless controls declared in the header, plus control names and the
 * drag-and-drop tagging that keeps drops within one window. Element keeps geometry, visibility,
 * focus, check-mark links, selection and accessibility events, and asks its Form to repaint the
 * affected part of the form after each change. Label, Shape and Picture render into pixmaps held
 * in function-static LookCache instances, keyed by the inputs of their look, and then copy the
 * cached pixmap to their position. Line paints directly. Label fits its font lazily: setters clear
 * m_fitted, and painting or measuring calls ensureFitted before using m_font.
 */
#include "ui/elements.h"

#include "ui/fonts.h"
#include "ui/form.h"
#include "ui/looks.h"
#include "ui/svgcache.h"
#include "ui/text.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <cstring>

namespace nimbra::ui {

// Returns the name alone when index is negative, otherwise name(index): "Label9" with 3 gives
// "Label9(3)". The name is read as Latin-1, one char per QChar.
QString controlName(const char* name, int index)
{
    // Built by hand: windows look controls up by name all the time.
    const qsizetype length = qsizetype(std::strlen(name));
    // The 12 spare characters cover the parentheses and up to 10 digits, the most a non-negative
    // int can have.
    QString n(length + (index >= 0 ? 12 : 0), Qt::Uninitialized);
    QChar* out = n.data();
    for (qsizetype i = 0; i < length; ++i)
        *out++ = QLatin1Char(name[i]);
    if (index >= 0) {
        char digits[12];
        int count = 0;
        // Digits are gathered least significant first and written back in reverse: 305 is stored
        // as '5','0','3'. The loop runs at least once, so index 0 still yields "0".
        for (unsigned v = unsigned(index); count == 0 || v > 0; v /= 10)
            digits[count++] = char('0' + v % 10);
        *out++ = QLatin1Char('(');
        while (count > 0)
            *out++ = QLatin1Char(digits[--count]);
        *out++ = QLatin1Char(')');
    }
    // The buffer was over-allocated for the index, so it is cut to what was actually written.
    n.truncate(out - n.constData());
    return n;
}

namespace {

// Key of the fitted-size cache in fitWords: the shown text, the nominal font's id and the width
// available.
struct FitKey {
    QString text;
    int font;
    int room;
    bool operator==(const FitKey&) const = default;
};
// Hashes exactly the fields that operator== compares, as QHash requires.
size_t qHash(const FitKey& k, size_t seed = 0) { return qHashMulti(seed, k.text, k.font, k.room); }

// Everything that changes a label's cached pixmap. dpr holds dprKey's result rather than the raw
// ratio.
struct LabelLook {
    QString text;
    int font;
    QRgb colour;
    bool border;
    int width, height, dpr;
    bool operator==(const LabelLook&) const = default;
};
size_t qHash(const LabelLook& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.colour, k.border, k.width, k.height, k.dpr);
}

// Includes the palette's Base and WindowText colours because paintShape reads them. A palette
// change therefore gets a new entry, not stale pixels.
struct ShapeLook {
    int kind, fill;
    QRgb colour, ground, border;
    int borderWidth, width, height, dpr;
    bool operator==(const ShapeLook&) const = default;
};
size_t qHash(const ShapeLook& k, size_t seed = 0)
{
    return qHashMulti(seed, k.kind, k.fill, k.colour, k.ground, k.border, k.borderWidth, k.width, k.height, k.dpr);
}

// An unset background is keyed as 0 and painted transparent.
struct PictureLook {
    QString resource;
    QRgb background, frame;
    bool stretch, border;
    int inset, width, height, dpr;
    bool operator==(const PictureLook&) const = default;
};
size_t qHash(const PictureLook& k, size_t seed = 0)
{
    return qHashMulti(seed, k.resource, k.background, k.frame, k.stretch, k.border, k.inset, k.width, k.height, k.dpr);
}

// Per-window random token, made on first use and stored as a dynamic property of the top-level
// window. Every widget in that window therefore shares it, and each other window draws its own.
QByteArray windowSecret(const QWidget* widget)
{
    QWidget* window = const_cast<QWidget*>(widget)->window();
    QByteArray secret = window->property("nimbraDragSecret").toByteArray();
    if (secret.isEmpty()) {
        // Hex digits only, so the ':' separator used with it can never occur inside the secret.
        secret = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        window->setProperty("nimbraDragSecret", secret);
    }
    return secret;
}

} // namespace

// The caller owns the returned QMimeData. The stored bytes are "secret:payload".
QMimeData* makeDragData(const QWidget* source, const QString& mimeType, const QByteArray& payload)
{
    auto* data = new QMimeData;
    data->setData(mimeType, windowSecret(source) + ':' + payload);
    return data;
}

// Gives nullopt when no type is set, data is null, the format is absent or the prefix belongs to
// another window. For secret "3fa" and raw "3fa:card7", the four prefix bytes are dropped, leaving
// "card7".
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

// ---------------------------------------------------------------- Element

Element::Element(Form* form) : QObject(form), m_form(form) {}

// The form widget itself stands in as the element's window.
QWidget* Element::window() const { return m_form; }

// The old area is repainted before m_geometry changes, so the pixels the control leaves behind are
// erased. geometryChanged runs before update, so Label has cleared its fit before the new area is
// painted.
void Element::setGeometry(const QRect& geometry)
{
    if (geometry == m_geometry)
        return;
    if (m_visible)
        m_form->update(paintArea());
    m_geometry = geometry;
    geometryChanged();
    update();
}

QPoint Element::mapTo(const QWidget* widget, QPoint point) const
{
    // point is in control coordinates: adding the top-left gives form coordinates, which the form
    // then maps to widget.
    return m_form->mapTo(widget, point + m_geometry.topLeft());
}

bool Element::isVisible() const { return m_visible && m_form->isVisible(); }

// Hiding repaints too, so the form can erase the control. The form is then told which element
// changed.
void Element::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_form->update(paintArea());
    m_form->elementVisibilityChanged(this);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    }
    // When this control is another box's mark, that box's checked() follows this flag, so the
    // state change is announced on the box.
    if (m_markOf) {
        QAccessible::State changed;
        changed.checked = true;
        m_markOf->announceState(changed);
    }
}

void Element::setAccessibleDescription(const QString& description)
{
    if (description == m_accessibleDescription)
        return;
    m_accessibleDescription = description;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void Element::setAction(const QString& name, const QString& localizedName)
{
    m_action = name;
    m_localizedAction = localizedName;
}

void Element::trigger()
{
    // Only while it can be seen: a closed window waiting to be deleted runs nothing.
    if (!m_action.isEmpty() && isVisible())
        emit activated();
}

bool Element::hasFocus() const
{
    // Focus is held by the form, which names at most one element.
    return m_form->focusElement() == this;
}

// Links both ways. Without a mark, checked() reports nullopt, meaning the control is not a check
// box.
void Element::setCheckMark(Element* mark)
{
    m_mark = mark;
    if (mark)
        mark->m_markOf = this;
}

// Uses the mark's own flag, not isVisible, so the answer does not depend on the window being on
// screen.
std::optional<bool> Element::checked() const
{
    if (!m_mark)
        return std::nullopt;
    return !m_mark->isHidden();
}

void Element::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Repaints the form's mark area rather than paintArea, because the form draws the selection.
    m_form->update(m_form->markArea(this));
    QAccessible::State changed;
    changed.selected = true;
    announceState(changed);
}

void Element::announceState(QAccessible::State changed)
{
    if (QAccessible::isActive()) {
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QPixmap Element::grab() const { return m_form->grab(m_geometry); }

void Element::setAccessibleName(const QString& name)
{
    if (name == m_accessibleName)
        return;
    m_accessibleName = name;
    announceNameChange();
}

void Element::announceNameChange()
{
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Mouse tracking makes the form receive moves with no button held, which it needs in order to
// follow the pointer over cursor-bearing controls.
void Element::setCursor(const QCursor& cursor)
{
    m_cursor = cursor;
    m_form->setMouseTracking(true);
}

// Only ever turns drop acceptance on. A later empty type leaves the form accepting drops while
// this element refuses them.
void Element::setDropType(const QString& mimeType)
{
    m_drop.setDropType(mimeType);
    if (m_drop.isDropTarget())
        m_form->setAcceptDrops(true);
}

std::optional<QByteArray> Element::dropPayload(const QMimeData* data) const
{
    // Checked against the form's window secret, so only drags started in the same window pass.
    return m_drop.payload(m_form, data);
}

// A hidden control repaints nothing. setVisible handles the repaint when it changes.
void Element::update()
{
    if (m_visible)
        m_form->update(paintArea());
}

// ---------------------------------------------------------------- Label

Label::Label(Form* form) : Element(form) {}

void Label::setCaption(const QString& caption)
{
    // m_shown is null until the first call, so even an unchanged first caption is processed.
    if (caption == m_caption && !m_shown.isNull())
        return;
    m_caption = caption;
    m_shown = displayText(caption);
    m_fitted = false;
    update();
    announceNameChange();
}

QString Label::accessibleText() const
{
    // A label a window names (a place in the pot) says which it is, then what it holds.
    if (accessibleName().isEmpty())
        return m_shown;
    // Name "Pot" and shown text "12" give "Pot: 12".
    return m_shown.isEmpty() ? accessibleName() : accessibleName() + QStringLiteral(": ") + m_shown;
}

void Label::setNominalFont(const QFont& font)
{
    m_nominal = font;
    // The id is computed once here, and fitWords reuses it when no shrinking is needed.
    m_nominalId = fontId(font);
    m_fitted = false;
    update();
}

QRect Label::wordsArea() const
{
    if (m_shown.isEmpty())
        return geometry();
    ensureFitted();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // Measured in label coordinates with the fitted font, moved to form coordinates and clipped to
    // the box.
    return QFontMetrics(m_font).boundingRect(textArea(), flags, m_shown).translated(pos()) & geometry();
}

QRect Label::textArea() const
{
    // With a border, the text keeps 2 pixels clear on the left and 1 on the other sides.
    return m_border ? rect().adjusted(2, 1, -1, -1) : rect();
}

void Label::fitWords() const
{
    // Set first so any font() call made while fitting does not recurse.
    m_fitted = true;
    QFont f = m_nominal;
    const int room = textArea().width();
    // Only pixel-sized fonts with positive room are shrunk. Point-sized fonts and zero-width
    // labels keep the nominal font.
    if (m_nominal.pixelSize() > 0 && room > 0) {
        // The same captions come back at every opening: remember each fitted size.
        static QHash<FitKey, int> fitted;
        // Keyed by font id rather than the QFont, so fonts sharing an id share fitted sizes.
        const FitKey key{m_shown, m_nominalId, room};
        auto it = fitted.constFind(key);
        if (it == fitted.constEnd()) {
            // Only single words are measured, because word wrap handles lines. An empty caption
            // measures 0 and keeps its size.
            const QStringList words = m_shown.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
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
                // Nominal 16 px, widest word 200 and room 150 give 16*150/200 = 12, then the size
                // is reduced one step at a time while a word still overflows. The size never goes
                // below 6.
                size = std::max(6, size * room / widest);
                while (size > 6 && widestAt(size) > room)
                    --size;
            }
            // Counters bring new captions all the time: start afresh rather than grow for ever.
            if (fitted.size() >= 4096)
                fitted.clear();
            it = fitted.insert(key, size);
        }
        f.setPixelSize(*it);
    }
    m_font = f;
    // Reusing the nominal id when nothing shrank avoids computing a new one.
    m_fontId = f.pixelSize() == m_nominal.pixelSize() ? m_nominalId : fontId(f);
}

void Label::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    // No refit is needed: colour does not affect size, only the cache key.
    m_colour = colour;
    update();
}

void Label::setBorder(bool border)
{
    if (border == m_border)
        return;
    m_border = border;
    // The border changes textArea's width, so the fitted size may change.
    m_fitted = false;
    update();
}

void Label::paint(QPainter& painter) const
{
    // A captionless label without a border draws nothing.
    if (m_shown.isEmpty() && !m_border)
        return;
    ensureFitted();
    static LookCache<LabelLook, Drawn> looks(8 * 1024);
    const qreal dpr = painter.device()->devicePixelRatioF();
    const Drawn& drawn = looks.obtain(
        {m_shown, m_fontId, m_colour.rgba(), m_border, width(), height(), dprKey(dpr)}, [&] {
            // Only the part with ink is kept: most of a label's box is empty, and copying
            // transparent pixels costs as much as copying the others.
            const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
            // A border makes the whole box ink. Otherwise only the wrapped text's bounds count.
            QRect ink = m_border ? rect() : QFontMetrics(m_font).boundingRect(textArea(), flags, m_shown);
            const int pad = 2 + m_font.pixelSize() / 4;  // room for italic overhang
            // Clipped to the box, so the pixmap never grows beyond the label.
            ink = ink.adjusted(-pad, -pad, pad, pad) & rect();
            QPixmap pixmap = blankPixmap(ink.size(), dpr, Qt::transparent);
            QPainter p(&pixmap);
            p.translate(-ink.topLeft());
            p.setFont(m_font);
            p.setPen(m_colour);
            p.drawText(textArea(), flags, m_shown);
            if (m_border) {
                // The border keeps the window-text colour, whatever the caption's colour.
                p.setPen(QPen(QColor(Qt::black), 1));
                p.drawRect(rect().adjusted(0, 0, -1, -1));
            }
            p.end();
            return Drawn{pixmap, ink.topLeft()};
        });
    // offset is the ink's place within the label, added to the label's form position.
    painter.drawPixmap(pos() + drawn.offset, drawn.pixmap);
}

void Label::mousePress(QMouseEvent* event)
{
    // Only a left press arms a click, and every press clears the double-click guard.
    m_pressed = event->button() == Qt::LeftButton;
    m_swallowRelease = false;
}

void Label::mouseRelease(QMouseEvent* event, bool inside)
{
    // A click needs an armed left press, its release inside, and no double click in between. Any
    // release disarms.
    const bool click = m_pressed && !m_swallowRelease && event->button() == Qt::LeftButton && inside;
    m_pressed = false;
    m_swallowRelease = false;
    if (click)
        emit clicked();
}

void Label::mouseDoubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click is not a click of its own.
    m_swallowRelease = true;
    // doubleClicked is emitted at the double click itself, before the release it guards.
    emit doubleClicked();
}

// ---------------------------------------------------------------- Shape

Shape::Shape(Form* form, ShapeKind kind, Fill fill, const QColor& colour, int borderWidth)
    : Element(form), m_kind(kind), m_fill(fill), m_colour(colour), m_borderWidth(borderWidth)
{
}

void Shape::paint(QPainter& painter) const
{
    // Shapes never change: each is drawn once per size and look, then copied.
    static LookCache<ShapeLook> looks(8 * 1024);
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QPalette& pal = form()->palette();
    // Rectangles get an opaque Base ground, other kinds a transparent one, so corners outside an
    // ellipse stay see-through.
    const QPixmap& pixmap = looks.obtain(
        {int(m_kind), int(m_fill), m_colour.rgba(), pal.color(QPalette::Base).rgba(),
         pal.color(QPalette::WindowText).rgba(), m_borderWidth, width(), height(), dprKey(dpr)},
        [&] {
            // A rectangle covers its whole box: an opaque pixmap is copied, not blended.
            QPixmap fresh = blankPixmap(size(), dpr, m_kind == ShapeKind::Rectangle ? pal.color(QPalette::Base)
                                                                                   : QColor(Qt::transparent));
            paintShape(fresh);
            return fresh;
        });
    painter.drawPixmap(pos(), pixmap);
}

void Shape::paintShape(QPaintDevice& device) const
{
    QPainter p(&device);
    const QColor ground = form()->palette().color(QPalette::Base);
    const QColor border = form()->palette().color(QPalette::WindowText);

    // The border lies inside the shape's box, as thick as it is.
    const qreal half = m_borderWidth / 2.0;
    // Insetting by half the pen keeps the stroke within the box: borderWidth 3 on 40x20 gives a
    // box at (1.5, 1.5) of 37x17.
    QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    if (m_kind == ShapeKind::Circle) {
        const qreal d = std::min(box.width(), box.height());
        // A circle uses the smaller side, centred, so a 37x17 box becomes a 17x17 circle.
        box = QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    }
    // A quarter of the smaller side: 17 gives corners of radius 4.25.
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
    // Fills are drawn without a pen, so the border stroked afterwards lies on top.
    p.setPen(Qt::NoPen);
    switch (m_fill) {
    case Fill::Solid:
    case Fill::Opaque:
        // Solid and Opaque paint the same way here.
        draw(m_colour);
        break;
    case Fill::White:
        draw(ground);
        break;
    case Fill::CrossHatch:
    case Fill::Vertical:
    case Fill::Horizontal: {
        // Pattern brushes leave gaps transparent, so the ground is laid first to make the hatch
        // opaque.
        draw(ground);
        const Qt::BrushStyle style = m_fill == Fill::CrossHatch ? Qt::DiagCrossPattern
            : m_fill == Fill::Vertical                        ? Qt::VerPattern
                                                              : Qt::HorPattern;
        // Hatch lines are single device pixels: no smoothing, which only blurs them.
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(QBrush(m_colour, style));
        // Restores smoothing for the border stroke that follows.
        p.setRenderHint(QPainter::Antialiasing, m_kind != ShapeKind::Rectangle);
        break;
    }
    }

    // A borderWidth of 0 gives Qt's cosmetic one-pixel pen, so a border is still drawn.
    QPen pen(border, m_borderWidth);
    // Miter joins keep rectangle corners square instead of cut off.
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

Line::Line(Form* form, QPoint from, QPoint to, const QColor& colour, int width)
    : Element(form), m_from(from), m_to(to), m_colour(colour), m_width(width)
{
    // Half the width rounded up, plus one, keeps the stroke inside the box: width 3 gives a pad of
    // 3.
    const int pad = (width + 1) / 2 + 1;
    // Normalised, so a line running up or left still yields a positive-sized box.
    setGeometry(QRect(from, to).normalized().adjusted(-pad, -pad, pad, pad));
}

void Line::paint(QPainter& painter) const
{
    painter.setPen(QPen(m_colour, m_width, Qt::SolidLine, Qt::FlatCap));
    // Painted directly each time with flat caps, so the line ends exactly at its points.
    painter.drawLine(m_from, m_to);
}

// ---------------------------------------------------------------- Picture

Picture::Picture(Form* form) : Element(form) {}

void Picture::setPicture(const QString& resource)
{
    // Unlike the other setters, an unchanged picture skips the repaint.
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

void Picture::setInteractive(bool interactive)
{
    // Turning interactivity off leaves the form's mouse tracking on.
    m_interactive = interactive;
    // A picture box hears the pointer pass over it, not only presses.
    if (interactive)
        form()->setMouseTracking(true);
}

void Picture::setDescription(const QString& description)
{
    // Uses the same text for both name and description.
    setAccessibleName(description);
    setAccessibleDescription(description);
}

void Picture::paint(QPainter& painter) const
{
    // Ground, picture and border drawn once per look into one pixmap, then copied.
    static LookCache<PictureLook> looks(8 * 1024);
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QColor frame = form()->palette().color(QPalette::WindowText);
    const QPixmap& pixmap = looks.obtain(
        {m_resource, m_background.isValid() ? m_background.rgba() : 0, frame.rgba(), m_stretch, m_border, m_inset,
         width(), height(), dprKey(dpr)},
        [&] {
            // Ground, picture and border all share one pixmap of the control's size at the
            // painter's ratio.
            QPixmap fresh = blankPixmap(size(), dpr, m_background.isValid() ? m_background : QColor(Qt::transparent));
            QPainter p(&fresh);
            QRect area = rect();
            if (m_border)
                area.adjust(1, 1, -1, -1);
            if (!m_resource.isEmpty()) {
                // Natural size comes from the SVG itself, so without stretch a picture larger than
                // the area is cut off by the clip.
                const QSize size = m_stretch ? area.size() : svgNaturalSize(m_resource);
                p.setClipRect(area);
                // The inset shifts the picture from the top-left inside the border. The clip keeps
                // it off the frame.
                p.drawPixmap(area.topLeft() + QPoint(m_inset, m_inset), svgPixmap(m_resource, size, dpr));
                p.setClipping(false);
            }
            if (m_border) {
                p.setPen(QPen(frame, 1));
                p.drawRect(rect().adjusted(0, 0, -1, -1));
            }
            p.end();
            return fresh;
        });
    painter.drawPixmap(pos(), pixmap);
}

// Emits for every button, leaving the choice to the connected handler.
void Picture::mousePress(QMouseEvent* event)
{
    // A plain picture hears presses only when it takes drops (the pot can be clicked).
    emit pressed(event->button());
}

// A plain picture ignores moves even when the form hands them over.
void Picture::mouseMove(QMouseEvent*)
{
    if (m_interactive)
        emit moved();
}

} // namespace nimbra::ui
