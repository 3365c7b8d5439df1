// What the page's screen-reader mirror is told of a window (app/web/description.cpp): the
// description is built from the same accessible interfaces Orca reads, so it is checked here
// on the real windows, offscreen; the browser test reads what the page makes of it.
#include "activities/fattori/frmdue.h"
#include "activities/ingredienti/frmtre.h"
#include "app/web/description.h"
#include "ui/form.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <memory>
#include <utility>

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

QStringList names(const QList<QJsonObject>& list)
{
    QStringList out;
    for (const QJsonObject& n : list)
        out << n["nome"].toString();
    return out;
}

using ui::Kind;

constexpr ui::ElementSpec text(const char* name, int index, int top, const char* caption)
{
    return {.kind = Kind::Label, .name = name, .index = index, .left = 360, .top = top, .width = 3000, .height = 360,
            .text = caption, .points = 12};
}

// A window whose status line and counters bear names no activity uses, beside plain texts that
// bear the names the activities give theirs: what they tell is marked, not named.
constexpr ui::ElementSpec kOtherNames[] = {
    ui::asStatusLine(text("Riga", -1, 360, "Bravo!")),
    ui::asCounter(text("Punti", 0, 720, "3")),
    ui::asCounter(text("Punti", 1, 1080, "4")),
    text("Label4", -1, 1440, "solo un testo"),
    text("Label7", 0, 1800, "5"),
};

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

    void statusLineAndCountersAreToldByTheirMarkNotTheirNames()
    {
        ui::Form w("Prova", QStringLiteral("Altri nomi"), 6000, 3000);
        w.build(kOtherNames);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QJsonObject d = describe(&w);
        QCOMPARE(names(nodes(d, QStringLiteral("status"))), (QStringList{"Bravo!", "3", "4"}));
        QCOMPARE(node(d, QString(), QStringLiteral("solo un testo"))["ruolo"].toString(), QString());
        QCOMPARE(node(d, QString(), QStringLiteral("5"))["ruolo"].toString(), QString());
        QCOMPARE(w.statusLine(), w.label("Riga"));
        // The desktop's screen readers still read them as the texts they are.
        for (ui::Label* l : {w.label("Riga"), w.label("Punti", 0)})
            QCOMPARE(QAccessible::queryAccessibleInterface(l)->role(), QAccessible::StaticText);
    }

    // Whatever a caption holds, the page gets valid JSON that gives it back, with the program's
    // carriage returns as line breaks, and places to a tenth of a CSS pixel.
    void awkwardTextsComeThroughAsJson()
    {
        const QString awkward = QStringLiteral("\"virgolette\" \\ barra\rriga\ttab\x01\x1f fine \u00e8");
        const QString shown = QString(awkward).replace(QChar(13), QChar(10));
        ui::Form w("Prova", awkward, 6000, 3000);
        w.build(kOtherNames);
        w.label("Label4")->setCaption(QStringLiteral("a\"b\\c"));
        w.label("Label7", 0)->setAccessibleDescription(awkward);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect screen = w.screen()->geometry();
        const app::PageGeometry thirds{QRectF(0, 0, screen.width() / 3.0, screen.height() / 3.0), screen};
        const QString json = app::describeWindow(&w, thirds);
        for (const QChar c : json)
            QVERIFY2(c.unicode() >= 0x20, "a control character left raw in the JSON");
        QJsonParseError error;
        const QJsonObject d = QJsonDocument::fromJson(json.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(d["nome"].toString(), shown);
        QVERIFY(!node(d, QString(), QStringLiteral("a\"b\\c")).isEmpty());
        QCOMPARE(node(d, QString(), QStringLiteral("5"))["descrizione"].toString(), shown);
        // The label's box, a third of its size in the page.
        const QJsonObject riga = node(d, QStringLiteral("status"), QStringLiteral("Bravo!"));
        const ui::Label* label = w.label("Riga");
        const QRectF want = app::toPage(QRect(w.mapToGlobal(label->pos()), label->size()), thirds);
        for (const auto& [key, value] : {std::pair{"x", want.x()}, {"y", want.y()}, {"w", want.width()},
                                         {"h", want.height()}})
            QCOMPARE(riga[key].toDouble(), std::round(value * 10) / 10);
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
