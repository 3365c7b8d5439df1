#include "ui/form.h"

#include "ui/fonts.h"
#include "ui/twips.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace nimbra::ui {

Form::Form(const char* name, const QString& caption, int clientWidthTwips, int clientHeightTwips, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFixedSize(px(clientWidthTwips), px(clientHeightTwips));
    setAttribute(Qt::WA_OpaquePaintEvent);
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

void Form::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    for (const PaperLine& l : m_paper) {
        const QPoint a(px(l.x1), px(l.y1)), b(px(l.x2), px(l.y2));
        if (a.x() == b.x() || a.y() == b.y()) {
            // Paper lines are straight across the page: a filled band is the same picture, faster.
            const int lo = l.width / 2, hi = l.width - lo;
            const QRect band = a.x() == b.x() ? QRect(QPoint(a.x() - lo, std::min(a.y(), b.y())), QPoint(a.x() + hi - 1, std::max(a.y(), b.y())))
                                              : QRect(QPoint(std::min(a.x(), b.x()), a.y() - lo), QPoint(std::max(a.x(), b.x()), a.y() + hi - 1));
            p.fillRect(band, QColor(l.colour));
        } else {
            p.setPen(QPen(QColor(l.colour), l.width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(a, b);
        }
    }
}

void Form::registerControl(const char* name, int index, QWidget* widget)
{
    const QString full = controlName(name, index);
    widget->setObjectName(full);
    m_controls.insert(full, widget);
    if (index >= 0)
        m_arrays[QString::fromLatin1(name)][index] = widget;
}

void Form::build(std::span<const ElementSpec> rows)
{
    for (const ElementSpec& r : rows) {
        QWidget* w = nullptr;
        switch (r.kind) {
        case Kind::Label: {
            auto* l = new Label(this);
            l->setGeometry(rectFromTwips(r.left, r.top, r.width, r.height));
            l->setNominalFont(ui::font(r.points, r.bold, r.italic));
            l->setColour(QColor::fromRgb(r.colour));
            l->setBorder(r.border);
            l->setCaption(r.text ? QString::fromUtf8(r.text) : QString());
            w = l;
            break;
        }
        case Kind::Shape:
            w = new Shape(this, r.shape, r.fill, QColor::fromRgb(r.colour), r.lineWidth);
            if (r.description)
                w->setAccessibleName(QString::fromUtf8(r.description));
            break;
        case Kind::Picture:
        case Kind::PictureBox: {
            auto* pic = new Picture(this);
            pic->setPicture(r.text ? QString::fromUtf8(r.text) : QString());
            pic->setStretch(r.stretch);
            pic->setBorder(r.border);
            pic->setInset(r.inset);
            pic->setInteractive(r.kind == Kind::PictureBox);
            if (r.description)
                pic->setDescription(QString::fromUtf8(r.description));
            w = pic;
            break;
        }
        case Kind::Line: {
            const QPoint from(px(r.left), px(r.top));
            const QPoint to(px(r.width), px(r.height));
            w = new Line(this, from, to, QColor::fromRgb(r.colour), r.lineWidth);
            break;
        }
        }
        if (r.kind != Kind::Line)
            w->setGeometry(rectFromTwips(r.left, r.top, r.width, r.height));
        registerControl(r.name, r.index, w);
        w->setVisible(r.visible);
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
        registerControl(r.name, r.index, b);
        b->setVisible(r.visible);
        order.emplace_back(r.tabOrder, b);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1].second, order[i].second);
    // The first visible button in tab order takes the focus when the window opens.
    for (const auto& [tab, b] : order) {
        if (!b->isHidden()) {
            b->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void Form::centreOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size().expandedTo(size());
    move(area.x() + qRound((area.width() - outer.width()) / 2.0),
         area.y() + qRound((area.height() - outer.height()) / 2.0));
}

template <class T>
static T* findControl(const QHash<QString, QWidget*>& controls, const char* name, int index)
{
    return qobject_cast<T*>(controls.value(controlName(name, index)));
}

Label* Form::label(const char* name, int index) const { return findControl<Label>(m_controls, name, index); }
Shape* Form::shape(const char* name, int index) const { return findControl<Shape>(m_controls, name, index); }
Picture* Form::picture(const char* name, int index) const { return findControl<Picture>(m_controls, name, index); }
AniButton* Form::button(const char* name, int index) const { return findControl<AniButton>(m_controls, name, index); }
Line* Form::line(const char* name, int index) const { return findControl<Line>(m_controls, name, index); }

} // namespace nimbra::ui
