// What the page's screen-reader mirror is told of a window (app/web/description.cpp): the
// description is built from the same accessible interfaces Orca reads, so it is checked here
// on the real windows, offscreen; the browser test reads what the page makes of it.
#include "activities/fattori/frmdue.h"
#include "activities/ingredienti/frmtre.h"
#include "app/web/description.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace nimbra;

namespace {

// The canvas at twice the program's logical size, 10 CSS pixels from the page's corner.
app::PageGeometry page(QWidget* w)
{
    const QRect screen = w->screen()->geometry();
    return {QRectF(10, 20, screen.width() * 2.0, screen.height() * 2.0), screen};
}

QJsonObject describe(QWidget* w)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(app::describeWindow(w, page(w)).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", qPrintable(error.errorString()));
    return doc.object();
}

QList<QJsonObject> nodes(const QJsonObject& window, const QString& role = {}, const QString& name = {})
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : window["nodi"].toArray()) {
        const QJsonObject n = v.toObject();
        if ((role.isNull() || n["ruolo"].toString() == role) && (name.isNull() || n["nome"].toString() == name))
            out << n;
    }
    return out;
}

QJsonObject node(const QJsonObject& window, const QString& role, const QString& name)
{
    const QList<QJsonObject> found = nodes(window, role, name);
    return found.isEmpty() ? QJsonObject() : found.first();
}

} // namespace

class TstPageMirror : public QObject {
    Q_OBJECT
private slots:
    void toPageScalesFromTheScreenOntoTheCanvas()
    {
        const app::PageGeometry g{QRectF(5, 7, 1446, 996), QRect(0, 0, 723, 498)};
        QCOMPARE(app::toPage(QRect(100, 50, 20, 10), g), QRectF(205, 107, 40, 20));
        const app::PageGeometry shifted{QRectF(0, 0, 723, 498), QRect(100, 100, 723, 498)};
        QCOMPARE(app::toPage(QRect(100, 100, 1, 1), shifted), QRectF(0, 0, 1, 1));
    }

    void fattoriIsADialogOfRadiosButtonsAndStatus()
    {
        std::unique_ptr<ui::Form> w(fattori::createFrmDue());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QJsonObject d = describe(w.get());
        QCOMPARE(d["ruolo"].toString(), QStringLiteral("dialog"));
        QCOMPARE(d["nome"].toString(), QStringLiteral("Fattori Climatici"));
        const QList<QJsonObject> radios = nodes(d, QStringLiteral("radio"));
        QCOMPARE(radios.size(), 7);
        for (const QJsonObject& r : radios) {
            QVERIFY(r.contains("spuntato") && !r["spuntato"].toBool());
            QVERIFY(r["azione"].toBool() && r["focus"].toBool());
        }
        // Placed over the control, at the canvas's scale.
        ui::AniButton* controlla = w->button("AniPushButton1");
        QVERIFY(controlla);
        const QJsonObject c = node(d, QStringLiteral("button"), controlla->text());
        const QRectF want = app::toPage(QRect(controlla->mapToGlobal(QPoint(0, 0)), controlla->size()), page(w.get()));
        QCOMPARE(QRectF(c["x"].toDouble(), c["y"].toDouble(), c["w"].toDouble(), c["h"].toDouble()), want);
        // The status line and the counters are status regions; the hidden marks are hidden.
        QCOMPARE(nodes(d, QStringLiteral("status")).size(), 3);
        for (const QJsonObject& mark : nodes(d, QString(), QStringLiteral("X")))
            QVERIFY(mark["nascosto"].toBool());
        // The help button is there, hidden, until three wrong answers.
        QVERIFY(node(d, QStringLiteral("button"), QStringLiteral("hai bisogno d'aiuto ?"))["nascosto"].toBool());

        // A box's action marks it, and the description says so.
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w->label("Label3", 2));
        box->actionInterface()->doAction(box->actionInterface()->actionNames().first());
        d = describe(w.get());
        const QJsonObject marked = node(d, QStringLiteral("radio"), w->label("Label3", 2)->accessibleText());
        QVERIFY(marked["spuntato"].toBool());
        QCOMPARE(QAccessible::Id(marked["id"].toDouble()), QAccessible::uniqueId(box));
    }

    void potCardsAreButtonsAndPlacesTellWhatTheyHold()
    {
        std::unique_ptr<ui::Form> w(ingredienti::createFrmTre());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QJsonObject d = describe(w.get());
        const QJsonObject card = node(d, QStringLiteral("button"), QStringLiteral("Altitudine"));
        QVERIFY(card["azione"].toBool());
        QVERIFY(card.contains("premuto") && !card["premuto"].toBool());
        QJsonObject place = node(d, QStringLiteral("button"), QStringLiteral("posto 1"));
        QVERIFY(place["focus"].toBool());
        QVERIFY(!place.contains("azione"));  // nothing to take out
        QCOMPARE(place["descrizione"].toString(), QStringLiteral("vuoto"));

        QAccessibleInterface* altitude = QAccessible::accessibleInterface(QAccessible::Id(card["id"].toDouble()));
        QVERIFY(altitude);
        altitude->actionInterface()->doAction(altitude->actionInterface()->actionNames().first());
        d = describe(w.get());
        place = node(d, QStringLiteral("button"), QStringLiteral("posto 1: Altitudine"));
        QVERIFY(place["azione"].toBool());
    }

    void aMessageBoxIsAnAlertDialog()
    {
        QMessageBox box;
        box.setWindowTitle(QStringLiteral("Nimbra"));
        box.setText(QStringLiteral("Non hai messo il risultato !"));
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QJsonObject d = describe(&box);
        QCOMPARE(d["ruolo"].toString(), QStringLiteral("alertdialog"));
        QCOMPARE(d["nome"].toString(), QStringLiteral("Nimbra"));
        QCOMPARE(d["descrizione"].toString(), QStringLiteral("Non hai messo il risultato !"));
        QVERIFY(node(d, QStringLiteral("button"), QStringLiteral("OK"))["azione"].toBool());
        QVERIFY(!node(d, QString(), QStringLiteral("Non hai messo il risultato !")).isEmpty());
    }
};

QTEST_MAIN(TstPageMirror)
#include "tst_pagemirror.moc"
