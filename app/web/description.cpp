#include "app/web/description.h"

#include "ui/elements.h"
#include "ui/form.h"

#include <QAccessible>
#include <QWidget>

namespace nimbra::app {

QRectF toPage(const QRect& global, const PageGeometry& page)
{
    if (page.screen.isEmpty())
        return {};
    const double sx = page.canvas.width() / page.screen.width();
    const double sy = page.canvas.height() / page.screen.height();
    return {page.canvas.left() + (global.x() - page.screen.x()) * sx, page.canvas.top() + (global.y() - page.screen.y()) * sy,
            global.width() * sx, global.height() * sy};
}

namespace {

// A string as a JSON string literal.
void putString(QString& out, const QString& text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

void putKey(QString& out, const char* key)
{
    out += QLatin1Char('"');
    out += QLatin1String(key);
    out += QLatin1String("\":");
}

void putRect(QString& out, const QRectF& r)
{
    out += QStringLiteral("\"x\":%1,\"y\":%2,\"w\":%3,\"h\":%4")
               .arg(r.x(), 0, 'f', 1).arg(r.y(), 0, 'f', 1).arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1);
}

// The labels that tell the state of a game: the status line and the counters, which keep the
// same names in every activity.
bool isStatusLabel(const QObject* object)
{
    const QString name = object->objectName();
    return qobject_cast<const ui::Label*>(object)
        && (name == QLatin1String("Label4") || name.startsWith(QLatin1String("Label7(")));
}

// The action a control offers (pressing, ticking, putting in the pot...): its first one that
// is not merely taking the focus.
QString mainAction(QAccessibleInterface* iface)
{
    QAccessibleActionInterface* actions = iface->actionInterface();
    if (!actions)
        return {};
    for (const QString& name : actions->actionNames())
        if (name != QAccessibleActionInterface::setFocusAction())
            return name;
    return {};
}

// The ARIA role of a control: the desktop's own where the page has one; a text or a picture
// that can be acted on is a button there, since a page has no clickable text.
QString ariaRole(QAccessibleInterface* iface, bool actionable, bool focusable)
{
    switch (iface->role()) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return QStringLiteral("button");
    case QAccessible::CheckBox: return QStringLiteral("checkbox");
    case QAccessible::RadioButton: return QStringLiteral("radio");
    case QAccessible::StaticText:
        if (isStatusLabel(iface->object()))
            return QStringLiteral("status");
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

unsigned idOf(QAccessibleInterface* iface)
{
    return unsigned(QAccessible::uniqueId(iface));
}

void putNode(QString& out, QAccessibleInterface* iface, const PageGeometry& g, bool& first)
{
    const QAccessible::State state = iface->state();
    const QString action = mainAction(iface);
    const bool focusable = state.focusable;
    const QString name = iface->text(QAccessible::Name);
    if (name.isEmpty() && action.isEmpty() && !focusable)
        return;  // an unnamed decoration
    out += first ? QLatin1String("{") : QLatin1String(",{");
    first = false;
    out += QStringLiteral("\"id\":%1,").arg(idOf(iface));
    putKey(out, "ruolo");
    putString(out, ariaRole(iface, !action.isEmpty(), focusable));
    out += QLatin1Char(',');
    putKey(out, "nome");
    putString(out, name);
    const QString description = iface->text(QAccessible::Description);
    if (!description.isEmpty() && description != name) {
        out += QLatin1Char(',');
        putKey(out, "descrizione");
        putString(out, description);
    }
    out += QLatin1Char(',');
    putRect(out, toPage(iface->rect(), g));
    if (state.checkable)
        out += state.checked ? QLatin1String(",\"spuntato\":true") : QLatin1String(",\"spuntato\":false");
    if (state.selectable)
        out += state.selected ? QLatin1String(",\"premuto\":true") : QLatin1String(",\"premuto\":false");
    else if (state.pressed)
        out += QLatin1String(",\"premuto\":true");
    if (state.disabled)
        out += QLatin1String(",\"disabilitato\":true");
    if (state.invisible)
        out += QLatin1String(",\"nascosto\":true");
    if (focusable)
        out += QLatin1String(",\"focus\":true");
    if (!action.isEmpty())
        out += QLatin1String(",\"azione\":true");
    out += QLatin1Char('}');
}

void putChildren(QString& out, QAccessibleInterface* parent, const PageGeometry& g, bool& first, int depth)
{
    const int count = parent->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = parent->child(i);
        if (!child || !child->isValid() || child->role() == QAccessible::Notification)
            continue;
        if (isContainer(child->role()) && child->childCount() > 0 && depth < 4)
            putChildren(out, child, g, first, depth + 1);
        else
            putNode(out, child, g, first);
    }
}

} // namespace

QString describeWindow(QWidget* top, const PageGeometry& g)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(top);
    if (!iface)
        return {};
    QString out;
    out.reserve(8192);
    out += QStringLiteral("{\"id\":%1,").arg(idOf(iface));
    putKey(out, "ruolo");
    out += iface->role() == QAccessible::AlertMessage ? QLatin1String("\"alertdialog\"") : QLatin1String("\"dialog\"");
    out += QLatin1Char(',');
    putKey(out, "nome");
    putString(out, top->windowTitle());
    const QString value = iface->text(QAccessible::Value);
    if (!value.isEmpty() && value != top->windowTitle()) {
        out += QLatin1Char(',');
        putKey(out, "descrizione");
        putString(out, value);
    }
    out += QLatin1Char(',');
    putRect(out, toPage(top->frameGeometry(), g));
    out += QLatin1String(",\"nodi\":[");
    bool first = true;
    putChildren(out, iface, g, first, 0);
    out += QLatin1String("]}");
    return out;
}

} // namespace nimbra::app
