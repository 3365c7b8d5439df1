#include "ui/form.h"

#include "ui/fonts.h"
#include "ui/looks.h"
#include "ui/text.h"
#include "ui/twips.h"

#include "ui/accessible.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nimbra::ui {

Form::Form(const char* name, const QString& caption, int clientWidthTwips, int clientHeightTwips, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFixedSize(px(clientWidthTwips), px(clientHeightTwips));
    setAttribute(Qt::WA_OpaquePaintEvent);
    installAccessibility();

    m_rest.setSingleShot(true);
    m_rest.setInterval(AniButton::kRestMs);
    connect(&m_rest, &QTimer::timeout, this, [this] {
        if (m_resting && !m_resting->isHidden() && isVisible())
            reader().point(this, m_resting);
    });
    connect(&reader(), &Reader::markChanged, this, &Form::readingMarkMoved);
    connect(&reader(), &Reader::voiceChanged, this, &Form::showVoiceState);
}

Form::~Form()
{
    reader().stopFor(this);
}

void Form::setPaper(std::vector<PaperLine> lines)
{
    m_paper = std::move(lines);
    update();
}

std::vector<PaperLine> Form::squaredPaper()
{
    std::vector<PaperLine> lines;
    lines.reserve(59);
    const QRgb teal = qRgb(0, 192, 192);
    for (int k = 0; k <= 29; ++k)
        lines.push_back({360 * (k + 1), 0, 360 * (k + 1), 10800, teal, 2});
    for (int k = 30; k <= 58; ++k)
        lines.push_back({0, 360 * (k - 29), 11160, 360 * (k - 29), teal, 2});
    return lines;
}

void Form::paintPaper(QPainter& p) const
{
    p.fillRect(rect(), palette().color(QPalette::Window));
    for (const PaperLine& l : m_paper) {
        const QPoint a(px(l.x1), px(l.y1)), b(px(l.x2), px(l.y2));
        if (a.y() == b.y()) {
            // Lines across the page are filled as bands, faster than the pen. Upright ones keep
            // the pen, as the page's own lines do, so that one carried on from such a line (the
            // margin below a page made taller) meets it without a step at fractional scales.
            const int lo = l.width / 2, hi = l.width - lo;
            p.fillRect(QRect(QPoint(std::min(a.x(), b.x()), a.y() - lo), QPoint(std::max(a.x(), b.x()), a.y() + hi - 1)),
                       QColor(l.colour));
        } else {
            p.setPen(QPen(QColor(l.colour), l.width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(a, b);
        }
    }
}

namespace {

// A page as drawn, ready to copy. Ruled and squared paper repeat every few rows: the page is
// kept as its first rows and one band of rows that repeats to the bottom, and copying that
// small band again and again, from the processor's cache, costs half as much as copying a
// whole page from memory. A page that does not repeat is kept whole.
struct Page {
    QPixmap head, band, whole;
    int headRows = 0, period = 0;  // device pixels
};

bool sameRow(const QImage& image, int a, int b)
{
    return std::memcmp(image.constScanLine(a), image.constScanLine(b), size_t(image.bytesPerLine())) == 0;
}

Page makePage(const QImage& image, qreal dpr)
{
    Page page;
    const int rows = image.height();
    // Only whole device pixels per logical pixel keep every band on pixel boundaries.
    if (dpr == std::floor(dpr)) {
        for (int period = 1; period <= 64 && period * 2 < rows; ++period) {
            int head = rows - period;
            while (head > 0 && sameRow(image, head - 1, head - 1 + period))
                --head;
            if (head <= 64) {
                page.headRows = head;
                page.period = period;
                break;
            }
        }
    }
    const auto piece = [&](int top, int height) {
        QPixmap p = QPixmap::fromImage(image.copy(0, top, image.width(), height));
        p.setDevicePixelRatio(dpr);
        return p;
    };
    if (page.period > 0) {
        if (page.headRows > 0)
            page.head = piece(0, page.headRows);
        page.band = piece(page.headRows, page.period);
    } else {
        page.whole = piece(0, rows);
    }
    return page;
}

void drawPage(QPainter& p, const Page& page, const QRect& r, qreal dpr)
{
    if (page.period == 0) {
        p.drawPixmap(r, page.whole, QRectF(QRectF(r).topLeft() * dpr, QSizeF(r.size()) * dpr));
        return;
    }
    const int d = int(dpr);
    const int left = r.left() * d, width = r.width() * d;
    int y = r.top() * d;
    const int bottom = (r.bottom() + 1) * d;
    while (y < bottom) {
        const QPixmap* source;
        int sourceY, rowsLeft;
        if (y < page.headRows) {
            source = &page.head;
            sourceY = y;
            rowsLeft = page.headRows - y;
        } else {
            source = &page.band;
            sourceY = (y - page.headRows) % page.period;
            rowsLeft = page.period - sourceY;
        }
        const int rows = std::min(rowsLeft, bottom - y);
        p.drawPixmap(QRectF(qreal(left) / d, qreal(y) / d, qreal(width) / d, qreal(rows) / d), *source,
                     QRectF(left, sourceY, width, rows));
        y += rows;
    }
}

} // namespace

// How many times a look of the page is ruled straight onto a window before a copy is kept.
constexpr int kDirectPaperPaints = 2;

void Form::paintEvent(QPaintEvent* event)
{
    // The page never changes: a look that comes back (windows open again and again) is drawn
    // once, then copied, which is cheaper than filling the window and ruling it again. Its
    // first paints are ruled straight onto the window: keeping a copy costs more than one
    // ruling, and the start of the program waits for those.
    static QHash<QByteArray, Page> pages;
    static QHash<QByteArray, int> seen;
    const qreal dpr = devicePixelRatioF();
    const int look[] = {width(), height(), dprKey(dpr), int(palette().color(QPalette::Window).rgba())};
    QByteArray key(reinterpret_cast<const char*>(look), sizeof look);
    key.append(reinterpret_cast<const char*>(m_paper.data()), qsizetype(m_paper.size() * sizeof(PaperLine)));
    auto page = pages.constFind(key);
    if (page == pages.constEnd()) {
        if (seen.size() >= 256)
            seen.clear();  // a page resized again and again brings a new look at every size
        if (++seen[key] > kDirectPaperPaints) {
            seen.remove(key);
            QImage paper((QSizeF(size()) * dpr).toSize(), QImage::Format_RGB32);
            paper.setDevicePixelRatio(dpr);
            QPainter pp(&paper);
            paintPaper(pp);
            pp.end();
            page = pages.insert(key, makePage(paper, dpr));
        }
    }
    QPainter p(this);
    // Only the changed parts: a few labels that change together can lie far apart.
    const QRegion& dirty = event->region();
    if (page == pages.constEnd()) {
        p.setClipRegion(dirty);
        paintPaper(p);
        p.setClipping(false);
    } else {
        for (const QRect& r : dirty)
            drawPage(p, *page, r, dpr);
    }
    for (const Element* e : m_elements)
        if (!e->isHidden() && dirty.intersects(e->paintArea()))
            e->paint(p);
    // Focus and chosen marks lie over everything, so a neighbour never hides them.
    for (const Element* e : m_keyboard)
        if (!e->isHidden() && (e->isSelected() || e == focusElement()) && dirty.intersects(markArea(e)))
            paintMarks(p, e);
    if (const auto* read = qobject_cast<const Element*>(reader().marked()))
        if (read->form() == this && !read->isHidden() && dirty.intersects(readingMarkArea(read)))
            paintReadingMark(p, read);
}

namespace {

// The focus mark: a dark blue ring just outside the control (more than 6:1 against the
// paper), so it never covers a caption. A chosen control gets a thick purple frame inside
// its own box, lined with white so it stands out from any picture, which a ring around it
// still leaves to be seen.
constexpr int kRingGap = 1, kRingWidth = 3, kChosenWidth = 4, kChosenLining = 2;
const QColor kRingColour(0, 64, 208);
const QColor kChosenColour(150, 0, 160);

} // namespace

QRect Form::markArea(const Element* element) const
{
    const int out = kRingGap + kRingWidth;
    return element->geometry().adjusted(-out, -out, out, out);
}

void Form::paintMarks(QPainter& p, const Element* e) const
{
    p.save();
    p.setBrush(Qt::NoBrush);
    if (e->isSelected()) {
        const qreal half = kChosenWidth / 2.0, lining = kChosenWidth + kChosenLining / 2.0;
        p.setPen(QPen(kChosenColour, kChosenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(QRectF(e->geometry()).adjusted(half, half, -half, -half));
        p.setPen(QPen(Qt::white, kChosenLining, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(QRectF(e->geometry()).adjusted(lining, lining, -lining, -lining));
    }
    if (e == focusElement()) {
        const qreal middle = kRingGap + kRingWidth / 2.0;
        p.setPen(QPen(kRingColour, kRingWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(QRectF(e->geometry()).adjusted(-middle, -middle, middle, middle));
    }
    p.restore();
}

// ---------------------------------------------------------------- reading aloud

namespace {

// The band under the words being read lies below the box, clear of the focus ring.
constexpr int kReadGap = kRingGap + kRingWidth + 1, kReadBand = 5;

QRect wordsOf(const Element* e)
{
    if (const auto* label = qobject_cast<const Label*>(e))
        return label->wordsArea();
    return e->geometry();
}

} // namespace

QRect Form::readingMarkArea(const Element* element) const
{
    const QRect words = wordsOf(element);
    return words.adjusted(0, 0, 0, kReadGap + kReadBand) | markArea(element);
}

void Form::paintReadingMark(QPainter& p, const Element* e) const
{
    const QRect words = wordsOf(e);
    p.save();
    if (qobject_cast<const Label*>(e))
        p.fillRect(words, readingHighlightColour());
    p.fillRect(QRect(words.left(), words.bottom() + 1 + kReadGap, words.width(), kReadBand), readingMarkColour());
    p.restore();
}

void Form::readingMarkMoved(QObject* previous, QObject* now)
{
    for (QObject* o : {previous, now}) {
        if (auto* e = qobject_cast<Element*>(o); e && e->form() == this)
            update(readingMarkArea(e));
        else if (auto* b = qobject_cast<AniButton*>(o); b && b->window() == this)
            b->setReadingMark(o == now);
    }
}

void Form::showVoiceState()
{
    const bool missing = reader().voiceMissing();
    for (AniButton* b : m_speechButtons)
        b->setUnavailable(missing, QString::fromUtf8(Reader::kNoVoice));
}

std::vector<Spoken> Form::spokenChoices() const
{
    std::vector<Spoken> choices;
    for (Element* e : shownControls())
        choices.push_back({Reader::spokenText(e), e});
    return choices;
}

void Form::readQuestion()
{
    reader().read(this, spokenQuestion());
}

void Form::listen()
{
    std::vector<Spoken> pieces = spokenQuestion();
    for (Spoken& s : spokenChoices())
        pieces.push_back(std::move(s));
    reader().readAnyway(this, std::move(pieces));
}

void Form::restOn(Element* element)
{
    if (element && !element->isFocusable())
        element = nullptr;
    if (element == m_resting)
        return;
    m_resting = element;
    if (element)
        m_rest.start();
    else
        m_rest.stop();
}

void Form::hideEvent(QHideEvent* event)
{
    // A window closed (or hidden) stops what it was reading.
    m_rest.stop();
    reader().stopFor(this);
    QWidget::hideEvent(event);
}

Element* Form::elementAt(QPoint point) const
{
    // Buttons are child widgets and lie over every element.
    if (childAt(point))
        return nullptr;
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        Element* e = *it;
        if (!e->isHidden() && e->takesMouse() && e->contains(point))
            return e;
    }
    return nullptr;
}

void Form::elementVisibilityChanged(Element* element)
{
    // A hidden control lets go of the mouse, as a hidden widget does.
    if (element->isHidden() && m_grabber == element)
        m_grabber = nullptr;
    // ... and of the keyboard focus, which moves on to the next shown control in the order,
    // whether the window is active or not: a window brought back to the front must not find
    // the focus on itself, where no ring shows and no key does anything.
    if (element->isHidden() && element == m_focus) {
        update(markArea(element));
        const bool active = hasFocus();
        const bool comingBack = !active && focusWidget() == this;
        QObject* next = active || comingBack ? nextInOrder(element) : nullptr;
        m_focus = nullptr;
        if (active && next) {
            moveFocus(next, Qt::TabFocusReason);
        } else if (next) {
            // Nothing to report yet: the window tells the focus when it is active again.
            if (auto* e = qobject_cast<Element*>(next))
                m_focus = e;
            else if (auto* w = qobject_cast<QWidget*>(next))
                w->setFocus(Qt::OtherFocusReason);
        }
    }
    if (element->isSelected() || element == m_focus)
        update(markArea(element));
    if (element->isHidden()) {
        if (reader().marked() == element)
            update(readingMarkArea(element));
        reader().unmark(element);
    }
}

// ---------------------------------------------------------------- keyboard

void Form::setKeyboardOrder(std::vector<Element*> order)
{
    for (Element* e : m_keyboard)
        e->m_focusable = false;
    m_keyboard = std::move(order);
    for (Element* e : m_keyboard)
        e->m_focusable = true;
    // A pointer resting on a choice reads it aloud: the window hears every move.
    if (!m_keyboard.empty())
        setMouseTracking(true);
}

Element* Form::focusElement() const
{
    return m_focus && hasFocus() && !m_focus->isHidden() ? m_focus.data() : nullptr;
}

Element* Form::windowFocusElement() const
{
    return m_focus && focusWidget() == this && !m_focus->isHidden() ? m_focus.data() : nullptr;
}

std::vector<Element*> Form::shownControls() const
{
    std::vector<Element*> shown;
    for (Element* e : m_keyboard)
        if (!e->isHidden())
            shown.push_back(e);
    return shown;
}

std::vector<QObject*> Form::focusChain() const
{
    std::vector<QObject*> chain;
    for (AniButton* b : m_buttonOrder)
        if (!b->isHidden() && b->isEnabled())
            chain.push_back(b);
    for (Element* e : shownControls())
        chain.push_back(e);
    return chain;
}

QObject* Form::nextInOrder(const QObject* from) const
{
    // The whole order, shown or not, says where `from` stood; the next shown one follows it.
    std::vector<QObject*> order(m_buttonOrder.begin(), m_buttonOrder.end());
    order.insert(order.end(), m_keyboard.begin(), m_keyboard.end());
    const std::vector<QObject*> chain = focusChain();
    const auto at = std::find(order.begin(), order.end(), from);
    const size_t start = at == order.end() ? order.size() : size_t(at - order.begin());
    for (size_t k = 1; k <= order.size(); ++k) {
        QObject* candidate = order[(start + k) % order.size()];
        if (candidate != from && std::find(chain.begin(), chain.end(), candidate) != chain.end())
            return candidate;
    }
    return nullptr;
}

namespace {

// The item `step` places from `current` round a ring; from outside it, the first or the last.
template <class T>
T* stepRound(const std::vector<T*>& ring, const QObject* current, int step)
{
    const int n = int(ring.size());
    const auto it = std::find(ring.begin(), ring.end(), current);
    const int at = it == ring.end() ? (step > 0 ? -1 : n) : int(it - ring.begin());
    return ring[size_t(((at + step) % n + n) % n)];
}

} // namespace

bool Form::focusNextPrevChild(bool next)
{
    if (m_keyboard.empty())
        return QWidget::focusNextPrevChild(next);
    const std::vector<QObject*> chain = focusChain();
    if (chain.empty())
        return false;
    QObject* current = focusElement();
    if (!current)
        current = QApplication::focusWidget();
    QObject* target = stepRound(chain, current, next ? 1 : -1);
    moveFocus(target, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A button reads itself as the keyboard brings the focus to it; a control is read here.
    if (auto* e = qobject_cast<Element*>(target); e && e == focusElement())
        reader().point(this, e);
    return true;
}

void Form::moveFocus(QObject* target, Qt::FocusReason reason)
{
    if (auto* e = qobject_cast<Element*>(target))
        setFocusElement(e, reason);
    else if (auto* w = qobject_cast<QWidget*>(target))
        w->setFocus(reason);
}

void Form::setFocusElement(Element* element, Qt::FocusReason reason)
{
    if (!element || !element->isFocusable() || element->isHidden() || element->form() != this)
        return;
    if (m_focus && m_focus != element)
        update(markArea(m_focus));
    m_focus = element;
    update(markArea(element));
    if (hasFocus())
        reportFocus(element);
    else
        setFocus(reason);  // focusInEvent reports it
}

void Form::reportFocus(Element* element) const
{
    if (!QAccessible::isActive() || !element)
        return;
    QAccessibleEvent event(element, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void Form::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (!m_focus)
        return;
    update(markArea(m_focus));
    // Qt reports the form itself as focused right after this handler: the control's own
    // report has to come after that one, or a screen reader would name the window instead.
    QTimer::singleShot(0, this, [this] { reportFocus(focusElement()); });
}

void Form::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_focus)
        update(markArea(m_focus));
}

void Form::keyPressEvent(QKeyEvent* event)
{
    Element* e = focusElement();
    if (!e) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holding the key down does not repeat the action.
        if (!event->isAutoRepeat())
            e->trigger();
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right: {
        // Arrows walk the controls only, never out to the buttons.
        const int step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Left ? -1 : 1;
        Element* target = stepRound(shownControls(), e, step);
        setFocusElement(target, Qt::OtherFocusReason);
        reader().point(this, target);
        break;
    }
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Form::announce(const QString& text)
{
    if (!m_announcement)
        m_announcement = new Announcement(this);
    static_cast<Announcement*>(m_announcement)->say(displayText(text));
}

Element* Form::takePress(QMouseEvent* event)
{
    // The element under a press takes it, and the moves and the release that follow.
    m_grabber = elementAt(event->position().toPoint());
    event->setAccepted(m_grabber != nullptr);
    return m_grabber;
}

void Form::mousePressEvent(QMouseEvent* event)
{
    restOn(nullptr);
    if (Element* e = takePress(event)) {
        // A finger touching a choice points at it, as the resting pointer does.
        if (e->isFocusable() && event->pointingDevice()
            && event->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen)
            reader().point(this, e);
        e->mousePress(event);
    }
}

void Form::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (Element* e = takePress(event))
        e->mouseDoubleClick(event);
}

void Form::mouseReleaseEvent(QMouseEvent* event)
{
    Element* e = m_grabber;
    if (event->buttons() == Qt::NoButton)
        m_grabber = nullptr;
    event->setAccepted(e != nullptr);
    if (e)
        e->mouseRelease(event, e->contains(event->position().toPoint()));
}

void Form::mouseMoveEvent(QMouseEvent* event)
{
    Element* e = event->buttons() != Qt::NoButton && m_grabber ? m_grabber.data() : elementAt(event->position().toPoint());
    updateCursor(e);
    restOn(event->buttons() == Qt::NoButton ? e : nullptr);
    if (!e) {
        event->ignore();
        return;
    }
    event->accept();
    e->mouseMove(event);
}

void Form::leaveEvent(QEvent* event)
{
    updateCursor(nullptr);
    restOn(nullptr);
    QWidget::leaveEvent(event);
}

void Form::updateCursor(const Element* under)
{
    if (under && under->cursor())
        setCursor(*under->cursor());
    else if (testAttribute(Qt::WA_SetCursor))
        unsetCursor();
}

std::pair<Element*, std::optional<QByteArray>> Form::dropTarget(QPoint point, const QMimeData* data) const
{
    Element* e = elementAt(point);
    if (!e)
        return {nullptr, std::nullopt};
    auto payload = e->dropPayload(data);
    return {payload ? e : nullptr, payload};
}

void Form::dragEnterEvent(QDragEnterEvent* event)
{
    // The form is the one drop site of the window, and a window that refuses a drag as it
    // comes in hears nothing more of it: it takes every drag that some control here would
    // take, and the moves decide where a drop can land.
    for (const Element* e : m_elements) {
        if (e->acceptDrops() && e->dropPayload(event->mimeData())) {
            dragMoveEvent(event);
            event->accept(QRect(event->position().toPoint(), QSize(1, 1)));
            return;
        }
    }
    event->ignore();
}

void Form::dragMoveEvent(QDragMoveEvent* event)
{
    // Each answer holds for this very point only, so the drag keeps reporting its moves.
    const QPoint at = event->position().toPoint();
    const QRect here(at, QSize(1, 1));
    if (dropTarget(at, event->mimeData()).first) {
        event->setDropAction(event->proposedAction());
        event->accept(here);
    } else {
        event->ignore(here);
    }
}

void Form::dropEvent(QDropEvent* event)
{
    const auto [target, payload] = dropTarget(event->position().toPoint(), event->mimeData());
    if (!target) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit target->dropped(*payload);
}

void Form::registerControl(const char* name, int index, QObject* control)
{
    const QString full = controlName(name, index);
    control->setObjectName(full);
    m_controls.insert(full, control);
    if (index >= 0) {
        auto it = m_arrays.find(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
        if (it == m_arrays.end())
            it = m_arrays.insert(QByteArray(name), {});
        (*it)[index] = control;
    }
    if (auto* e = qobject_cast<Element*>(control))
        m_elements.push_back(e);
}

void Form::build(std::span<const ElementSpec> rows)
{
    m_elements.reserve(m_elements.size() + rows.size());
    m_controls.reserve(m_controls.size() + qsizetype(rows.size()));
    for (const ElementSpec& r : rows) {
        Element* e = nullptr;
        switch (r.kind) {
        case Kind::Label: {
            auto* l = new Label(this);
            l->setGeometry(rectFromTwips(r.left, r.top, r.width, r.height));
            l->setBorder(r.border);
            l->setNominalFont(ui::font(r.points, r.bold, r.italic));
            l->setColour(QColor::fromRgb(r.colour));
            l->setCaption(r.text ? QString::fromUtf8(r.text) : QString());
            e = l;
            break;
        }
        case Kind::Shape:
            e = new Shape(this, r.shape, r.fill, QColor::fromRgb(r.colour), r.lineWidth);
            e->setGeometry(rectFromTwips(r.left, r.top, r.width, r.height));
            if (r.description)
                e->setAccessibleName(QString::fromUtf8(r.description));
            break;
        case Kind::Picture:
        case Kind::PictureBox: {
            auto* pic = new Picture(this);
            pic->setGeometry(rectFromTwips(r.left, r.top, r.width, r.height));
            pic->setPicture(r.text ? QString::fromUtf8(r.text) : QString());
            pic->setStretch(r.stretch);
            pic->setBorder(r.border);
            pic->setInset(r.inset);
            pic->setInteractive(r.kind == Kind::PictureBox);
            if (r.description)
                pic->setDescription(QString::fromUtf8(r.description));
            e = pic;
            break;
        }
        case Kind::Line: {
            const QPoint from(px(r.left), px(r.top));
            const QPoint to(px(r.width), px(r.height));
            e = new Line(this, from, to, QColor::fromRgb(r.colour), r.lineWidth);
            break;
        }
        }
        registerControl(r.name, r.index, e);
        e->setIndicator(r.indicator);
        e->setVisible(r.visible);
    }
}

void Form::buildButtons(std::span<const ButtonSpec> rows)
{
    std::vector<std::pair<int, AniButton*>> order;
    for (const ButtonSpec& r : rows) {
        auto* b = new AniButton(this);
        b->setGeometry(rectFromTwips(r.left, r.top, r.width, r.height));
        b->setText(QString::fromUtf8(r.caption));
        b->setFont(ui::font(r.points, r.bold));
        if (r.captionColour != 0)
            b->setCaptionColour(QColor::fromRgb(r.captionColour));
        b->setFrames(QString::fromUtf8(r.frame1), QString::fromUtf8(r.frame2));
        b->setCheckable(r.checkable);
        registerControl(r.name, r.index, b);
        b->setVisible(r.visible);
        order.emplace_back(r.tabOrder, b);
        connect(b, &AniButton::pointed, this, [this, b] { reader().point(this, b); });
        if (r.speech) {
            m_speechButtons.push_back(b);
            b->setUnavailable(reader().voiceMissing(), QString::fromUtf8(Reader::kNoVoice));
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1].second, order[i].second);
    for (const auto& [tab, b] : order)
        m_buttonOrder.push_back(b);
    // The first visible button in tab order takes the focus when the window opens.
    for (const auto& [tab, b] : order) {
        if (!b->isHidden()) {
            b->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

QRect Form::shownArea(const QScreen* screen)
{
    // Mirrored monitors (a laptop driving a projector) are screens that start at the same
    // corner: only their common part shows on every one of them.
    const QPoint corner = screen->geometry().topLeft();
    QRect shown = screen->geometry();
    for (const QScreen* other : screen->virtualSiblings())
        if (other != screen && other->geometry().contains(corner))
            shown &= other->geometry();
    return shown;
}

QRect Form::workArea(const QScreen* screen)
{
    const QRect shown = shownArea(screen);
    const QRect work = screen->availableGeometry() & shown;
    return work.isEmpty() ? shown : work;
}

QPoint Form::placement(QSize outer, QRect shown, QRect work)
{
    int x = shown.x() + qRound((shown.width() - outer.width()) / 2.0);
    int y = shown.y() + qRound((shown.height() - outer.height()) / 2.0);
    // Into the work area, then into what the screen shows, which wins: a work area that lies
    // partly off the screen must not take a window with it.
    for (const QRect& r : {work, shown}) {
        x = std::max(std::min(x, r.x() + r.width() - outer.width()), r.x());
        y = std::max(std::min(y, r.y() + r.height() - outer.height()), r.y());
    }
    return {x, y};
}

void Form::centreOnScreen(QMargins expectedFrame)
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect shown = shownArea(screen);
    QRect work = workArea(screen);
    // At a fractional scale Qt rounds the areas' edges to whole unscaled pixels, and a
    // window's position back: keep a pixel clear of each edge so that it stays inside.
    if (const qreal ratio = screen->devicePixelRatio(); ratio != std::floor(ratio)) {
        shown = shown.adjusted(1, 1, -1, -1);
        work = work.adjusted(1, 1, -1, -1);
    }
    QSize outer = frameGeometry().size().expandedTo(size());
    if (outer == size())
        outer = outer.grownBy(expectedFrame);
    move(placement(outer, shown, work));
}

QObject* Form::find(const char* name, int index) const
{
    if (index < 0)
        return m_controls.value(controlName(name, index));
    // Elements of arrays are found without spelling out their full names.
    const auto it = m_arrays.find(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
    if (it == m_arrays.end())
        return nullptr;
    const auto element = it->find(index);
    return element == it->end() ? nullptr : element->second;
}

Label* Form::label(const char* name, int index) const { return qobject_cast<Label*>(find(name, index)); }
Shape* Form::shape(const char* name, int index) const { return qobject_cast<Shape*>(find(name, index)); }
Picture* Form::picture(const char* name, int index) const { return qobject_cast<Picture*>(find(name, index)); }
AniButton* Form::button(const char* name, int index) const { return qobject_cast<AniButton*>(find(name, index)); }
Line* Form::line(const char* name, int index) const { return qobject_cast<Line*>(find(name, index)); }

Label* Form::statusLine() const
{
    for (Element* e : m_elements)
        if (e->indicator() == Indicator::StatusLine)
            if (auto* l = qobject_cast<Label*>(e))
                return l;
    return nullptr;
}

} // namespace nimbra::ui
