#include "app/web/mirror.h"
#include "app/web/description.h"

#include "ui/elements.h"
#include "ui/form.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <vector>

namespace nimbra::app {

namespace {

bool g_activeBefore = false;

QWidget* topLevelOf(QObject* object)
{
    if (auto* e = qobject_cast<ui::Element*>(object))
        return e->form()->window();
    for (QObject* o = object; o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->window();
    return nullptr;
}

class Mirror : public QObject {
public:
    static Mirror& instance()
    {
        static Mirror* mirror = new Mirror(qApp);
        return *mirror;
    }

    void note(QAccessibleEvent* event)
    {
        QAccessibleInterface* iface = event->accessibleInterface();
        QObject* object = iface ? iface->object() : event->object();
        const QAccessible::Event type = event->type();
        if (iface && iface->role() == QAccessible::Notification) {
            // The program's news: spoken in the page, as the desktop has Orca speak it.
            if (type == QAccessible::ObjectShow)
                m_news.push_back({iface->text(QAccessible::Name), false});
            schedule();
            return;
        }
        if (iface && type == QAccessible::ObjectShow && iface->role() == QAccessible::AlertMessage) {
            const QString text = iface->text(QAccessible::Value);
            m_news.push_back({text.isEmpty() ? iface->text(QAccessible::Name) : text, true});
        }
        if (QWidget* top = object ? topLevelOf(object) : nullptr)
            m_dirty.push_back(top);
        else
            m_allDirty = true;
        schedule();
    }

    // Runs a control's action, asked for by the page (a screen reader's default action).
    void act(unsigned id)
    {
        // In the event loop, where a message box may wait: never inside the page's callback.
        QMetaObject::invokeMethod(this, [id] {
            QAccessibleInterface* iface = QAccessible::accessibleInterface(QAccessible::Id(id));
            if (!iface || !iface->isValid() || iface->state().invisible)
                return;
            const QString action = mainAction(iface);
            if (!action.isEmpty())
                iface->actionInterface()->doAction(action);
        }, Qt::QueuedConnection);
    }

    // The page moved its focus onto a control: the program's focus follows at once, so that a
    // key typed next reaches that control.
    void focus(unsigned id)
    {
        QAccessibleInterface* iface = QAccessible::accessibleInterface(QAccessible::Id(id));
        if (!iface || !iface->isValid() || iface->object() == m_focus)
            return;
        QObject* object = iface->object();
        if (auto* e = qobject_cast<ui::Element*>(object)) {
            if (!e->isFocusable() || !e->isVisible())
                return;
            if (!e->form()->isActiveWindow())
                e->form()->activateWindow();
            e->form()->setFocusElement(e, Qt::OtherFocusReason);
        } else if (auto* w = qobject_cast<QWidget*>(object)) {
            if (w->focusPolicy() == Qt::NoFocus || !w->isVisible())
                return;
            if (!w->isActiveWindow())
                w->activateWindow();
            w->setFocus(Qt::OtherFocusReason);
        }
        m_focus = object;
        schedule();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowActivate:
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                m_dirty.push_back(w);
                schedule();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;

    struct News {
        QString text;
        bool urgent;
    };

    emscripten::val page() const { return emscripten::val::global("nimbraSpecchio"); }

    void schedule()
    {
        // Once per turn of the event loop, which runs before the next frame is drawn.
        if (m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(this, &Mirror::flush, Qt::QueuedConnection);
    }

    PageGeometry geometry(QWidget* top) const
    {
        PageGeometry g;
        if (QScreen* screen = top->screen())
            g.screen = screen->geometry();
        const emscripten::val r = page().call<emscripten::val>("tela");
        g.canvas = QRectF(r[0].as<double>(), r[1].as<double>(), r[2].as<double>(), r[3].as<double>());
        return g;
    }

    void sendWindow(QWidget* top)
    {
        page().call<void>("finestra", describeWindow(top, geometry(top)).toStdString());
    }

    // The program's own focus: a control a form draws, or a widget.
    static QObject* programFocus()
    {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return nullptr;
        if (auto* form = qobject_cast<ui::Form*>(w))
            if (ui::Element* e = form->focusElement())
                return e;
        return w;
    }

    void flush()
    {
        m_scheduled = false;
        // The windows on show now; those the page still shows and are gone leave it.
        std::vector<QWidget*> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !top->testAttribute(Qt::WA_DontShowOnScreen))
                shown.push_back(top);
        for (auto it = m_windows.begin(); it != m_windows.end();) {
            if (!it->first || std::find(shown.begin(), shown.end(), it->first.data()) == shown.end()) {
                page().call<void>("chiudi", it->second);
                it = m_windows.erase(it);
            } else {
                ++it;
            }
        }
        for (QWidget* top : shown) {
            const bool known = std::any_of(m_windows.begin(), m_windows.end(),
                                           [top](const auto& w) { return w.first == top; });
            const bool dirty = m_allDirty || !known
                || std::find(m_dirty.begin(), m_dirty.end(), QPointer<QWidget>(top)) != m_dirty.end();
            if (!known) {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(top);
                if (!iface)
                    continue;
                m_windows.emplace_back(top, pageId(iface));
                top->installEventFilter(this);
            }
            if (dirty)
                sendWindow(top);
        }
        m_dirty.clear();
        m_allDirty = false;

        // The focus: where the program has it, or else on the active window itself, so that
        // it never falls to the page's body while a window is open.
        QObject* focused = programFocus();
        unsigned target = 0;
        if (focused)
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focused))
                target = pageId(iface);
        if (!target)
            if (QWidget* active = QApplication::activeWindow())
                if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(active))
                    target = pageId(iface);
        m_focus = focused;
        page().call<void>("fuoco", target);

        for (const News& n : m_news)
            page().call<void>("annuncia", n.text.toStdString(), n.urgent);
        m_news.clear();
    }

    std::vector<std::pair<QPointer<QWidget>, unsigned>> m_windows;
    std::vector<QPointer<QWidget>> m_dirty;
    std::vector<News> m_news;
    QPointer<QObject> m_focus;
    bool m_allDirty = false;
    bool m_scheduled = false;
};

void onAccessibilityUpdate(QAccessibleEvent* event)
{
    Mirror::instance().note(event);
}

void actionFromPage(unsigned id)
{
    Mirror::instance().act(id);
}

void focusFromPage(unsigned id)
{
    Mirror::instance().focus(id);
}

} // namespace

void installPageAccessibility()
{
    if (emscripten::val::global("nimbraSpecchio").isUndefined())
        return;  // a page without the mirror's script
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility* accessibility = integration ? integration->accessibility() : nullptr;
    if (!accessibility)
        return;
    g_activeBefore = QAccessible::isActive();
    // A page cannot tell whether a screen reader listens, and Qt's page platform never turns
    // accessibility on: the mirror does, and hears every change the desktop tells Orca.
    QAccessible::installUpdateHandler(onAccessibilityUpdate);
    accessibility->setActive(true);
    Mirror::instance();
}

bool accessibilityActiveBeforeMirror()
{
    return g_activeBefore;
}

EMSCRIPTEN_BINDINGS(nimbra_page_accessibility)
{
    emscripten::function("nimbraSpecchioAzione", &actionFromPage);
    emscripten::function("nimbraSpecchioFuoco", &focusFromPage);
}

} // namespace nimbra::app
