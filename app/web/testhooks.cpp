#include "app/web/mirror.h"
#include "app/web/page.h"
#include "app/web/testhooks.h"
#include "ui/elements.h"
#include "ui/form.h"
#include "ui/reader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <emscripten/bind.h>

// Linked into the test page's program itself, not the library: nothing references these
// bindings, and the linker would leave them out of a static library.
namespace nimbra::app {

// Test builds of the page only: what the browser tests need to know to play as a child would (which
// factor is on show, where a card lies, what the status line says). It reads and never
// changes anything; the tests act through the canvas alone.
namespace {

// The build's label, which scripts/web_page.py --label writes into a copy of the .wasm so that
// the hosting tests' two builds differ and say which one ran. Volatile: it stays in the
// program's data exactly as written, and is read from there.
volatile char testLabel[] = "NIMBRA-ETICHETTA:________________";

QString label()
{
    QString text;
    for (std::size_t i = sizeof("NIMBRA-ETICHETTA:") - 1; i + 1 < sizeof(testLabel) && testLabel[i] != '_'; ++i)
        text += QLatin1Char(testLabel[i]);
    return text;
}

QJsonObject box(QPoint topLeft, QSize size)
{
    return {{"x", topLeft.x()}, {"y", topLeft.y()}, {"w", size.width()}, {"h", size.height()}};
}

std::string testState()
{
    QJsonArray windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QJsonObject w = box(top->mapToGlobal(QPoint(0, 0)), top->size());
        w["title"] = top->windowTitle();
        w["active"] = top->isActiveWindow();
        w["frame"] = box(top->frameGeometry().topLeft(), top->frameGeometry().size());
        QJsonArray items;
        if (auto* form = qobject_cast<ui::Form*>(top)) {
            for (ui::Element* e : form->findChildren<ui::Element*>()) {
                QJsonObject item = box(form->mapToGlobal(e->pos()), e->size());
                item["name"] = e->objectName();
                item["shown"] = e->isVisible();
                item["focus"] = e->hasFocus();
                if (auto* label = dynamic_cast<ui::Label*>(e))
                    item["text"] = label->text();
                items.append(item);
            }
        }
        for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
            QJsonObject item = box(b->mapToGlobal(QPoint(0, 0)), b->size());
            item["name"] = b->objectName();
            item["shown"] = b->isVisible();
            item["text"] = b->text();
            item["focus"] = b->hasFocus();
            item["button"] = true;
            item["checked"] = b->isChecked();
            item["tip"] = b->toolTip();
            items.append(item);
        }
        if (auto* message = qobject_cast<QMessageBox*>(top))
            w["text"] = message->text();
        w["items"] = items;
        windows.append(w);
    }
    const QObject* marked = ui::reader().marked();
    const QJsonObject state{{"scale", pageScale()}, {"windows", windows}, {"label", label()},
                            {"accessibilityActiveBefore", accessibilityActiveBeforeMirror()},
                            {"marked", marked ? marked->objectName() : QString()}};
    return QJsonDocument(state).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace


EMSCRIPTEN_BINDINGS(nimbra_test_hook)
{
    emscripten::function("nimbraTestState", &testState);
    emscripten::function("nimbraTestChecks", &testChecks);
    emscripten::function("nimbraTestQueuedWait", &queuedWait);
    emscripten::function("nimbraTestUnlistedWait", &::unlistedWait);
}

} // namespace nimbra::app
