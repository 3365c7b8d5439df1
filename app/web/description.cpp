/*
 * Turns a Qt window and its accessible controls into the compact JSON the page reads.
 * describeWindow writes the window's own entry, with its place mapped to CSS pixels by toPage,
 * then putChildren walks the accessibility tree and puts each control in one flat list, "nodi",
 * through putNode. Ids are Qt's accessible unique ids, so the page can name a control back by the
 * same number. Coordinates are kept to tenths of a CSS pixel.
 */
#include "app/web/description.h"

#include "ui/accessible.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <cmath>

namespace nimbra::app {

QRectF toPage(const QRect& global, const PageGeometry& page)
{
    // An empty screen would make both scale factors a division by zero, so an empty rectangle is
    // returned instead.
    if (page.screen.isEmpty())
        return {};
    // For example, a 1430-pixel-wide canvas over a 715-pixel screen gives sx = 2, so a control at
    // global x 100 on a screen starting at x 0 lands at canvas.left() + 200.
    const double sx = page.canvas.width() / page.screen.width();
    const double sy = page.canvas.height() / page.screen.height();
    return {page.canvas.left() + (global.x() - page.screen.x()) * sx, page.canvas.top() + (global.y() - page.screen.y()) * sy,
            global.width() * sx, global.height() * sy};
}

QString mainAction(QAccessibleInterface* iface)
{
    QAccessibleActionInterface* actions = iface->actionInterface();
    if (!actions)
        return {};
    // Gives the first action that is not the focus action. It is empty when a control has no
    // actions or only that one.
    for (const QString& name : actions->actionNames())
        if (name != QAccessibleActionInterface::setFocusAction())
            return name;
    return {};
}

unsigned pageId(QAccessibleInterface* iface)
{
    return unsigned(QAccessible::uniqueId(iface));
}

namespace {

// A text as the page shows it: the program's lone carriage returns are line breaks there.
QString pageText(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// A coordinate to a tenth of a CSS pixel, which is finer than any screen reader needs and
// keeps the description short; never a value JSON cannot hold.
double tenth(double v)
{
    // For example, 12.34 becomes 123.4, rounds to 123 and comes back as 12.3. NaN or an infinity
    // becomes 0.
    return qIsFinite(v) ? std::round(v * 10) / 10 : 0.0;
}

void putRect(QJsonObject& out, const QRectF& r)
{
    out.insert(QLatin1String("x"), tenth(r.x()));
    out.insert(QLatin1String("y"), tenth(r.y()));
    out.insert(QLatin1String("w"), tenth(r.width()));
    out.insert(QLatin1String("h"), tenth(r.height()));
}

// The ARIA role of a control: the desktop's own where the page has one; a text or a picture
// that can be acted on is a button there, since a page has no clickable text; what tells how
// things stand (the status line, the counters) is a status region.
QString ariaRole(QAccessibleInterface* iface, bool actionable, bool focusable)
{
    // This is checked before the Qt role, so an indicator is a status region whatever role it has.
    if (ui::indicatorOf(iface) != ui::Indicator::None)
        return QStringLiteral("status");
    switch (iface->role()) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return QStringLiteral("button");
    case QAccessible::CheckBox: return QStringLiteral("checkbox");
    case QAccessible::RadioButton: return QStringLiteral("radio");
    case QAccessible::StaticText:
        // Plain text that can neither be acted on nor focused gets an empty role.
        return actionable || focusable ? QStringLiteral("button") : QString();
    case QAccessible::Graphic:
        return actionable || focusable ? QStringLiteral("button") : QStringLiteral("img");
    default:
        return actionable ? QStringLiteral("button") : QString();
    }
}

bool isContainer(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Grouping:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Section:
    case QAccessible::ToolBar:
    case QAccessible::Window:
    case QAccessible::Dialog:
        return true;
    default:
        return false;
    }
}

void putNode(QJsonArray& out, QAccessibleInterface* iface, const PageGeometry& g)
{
    const QAccessible::State state = iface->state();
    const QString action = mainAction(iface);
    const bool focusable = state.focusable;
    const QString name = iface->text(QAccessible::Name);
    if (name.isEmpty() && action.isEmpty() && !focusable)
        return;  // an unnamed decoration
    QJsonObject node;
    node.insert(QLatin1String("id"), qint64(pageId(iface)));
    node.insert(QLatin1String("ruolo"), ariaRole(iface, !action.isEmpty(), focusable));
    node.insert(QLatin1String("nome"), pageText(name));
    const QString description = iface->text(QAccessible::Description);
    // The description is left out when it is empty or the same as the name.
    if (!description.isEmpty() && description != name)
        node.insert(QLatin1String("descrizione"), pageText(description));
    putRect(node, toPage(iface->rect(), g));
    if (state.checkable)
        node.insert(QLatin1String("spuntato"), bool(state.checked));
    // A selectable control always reports "premuto", true or false. Any other control gets it only
    // while pressed, and then only as true.
    if (state.selectable)
        node.insert(QLatin1String("premuto"), bool(state.selected));
    else if (state.pressed)
        node.insert(QLatin1String("premuto"), true);
    if (state.disabled)
        node.insert(QLatin1String("disabilitato"), true);
    if (state.invisible)
        node.insert(QLatin1String("nascosto"), true);
    if (focusable)
        node.insert(QLatin1String("focus"), true);
    if (!action.isEmpty())
        node.insert(QLatin1String("azione"), true);
    out.append(node);
}

void putChildren(QJsonArray& out, QAccessibleInterface* parent, const PageGeometry& g, int depth)
{
    const int count = parent->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = parent->child(i);
        // Null or invalid children and notifications are never described.
        if (!child || !child->isValid() || child->role() == QAccessible::Notification)
            continue;
        // A container with children adds nothing of its own: its controls go into the same flat
        // array. Containers recurse only up to depth 3, so a container found at depth 4 is
        // described as a single node, and only if putNode keeps it.
        if (isContainer(child->role()) && child->childCount() > 0 && depth < 4)
            putChildren(out, child, g, depth + 1);
        else
            putNode(out, child, g);
    }
}

} // namespace

QString describeWindow(QWidget* top, const PageGeometry& g)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(top);
    if (!iface)
        return {};
    QJsonObject window;
    window.insert(QLatin1String("id"), qint64(pageId(iface)));
    // Only an accessible AlertMessage becomes "alertdialog"; every other window is a "dialog".
    window.insert(QLatin1String("ruolo"), iface->role() == QAccessible::AlertMessage ? QLatin1String("alertdialog")
                                                                                     : QLatin1String("dialog"));
    window.insert(QLatin1String("nome"), pageText(top->windowTitle()));
    const QString value = iface->text(QAccessible::Value);
    // The accessible value is added only when it says something beyond the window title.
    if (!value.isEmpty() && value != top->windowTitle())
        window.insert(QLatin1String("descrizione"), pageText(value));
    // The frame geometry is used, so the rectangle includes the title bar and border, not just the
    // client area.
    putRect(window, toPage(top->frameGeometry(), g));
    QJsonArray nodes;
    putChildren(nodes, iface, g, 0);
    window.insert(QLatin1String("nodi"), nodes);
    return QString::fromUtf8(QJsonDocument(window).toJson(QJsonDocument::Compact));
}

} // namespace nimbra::app
