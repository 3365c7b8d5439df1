#include "activities/ingredienti/frmtre.h"

#include "activities/common/quiz.h"

#include "state/quizstate.h"
#include "ui/messages.h"
#include "ui/svgcache.h"

#include <QDrag>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QMimeData>
#include <QTouchEvent>

#include <array>

namespace nimbra::ingredienti {

namespace {

using ui::ElementSpec;
using ui::Kind;

constexpr QRgb kBlu = qRgb(0, 0, 255);
constexpr QRgb kRosso = qRgb(255, 0, 0);
constexpr QRgb kCiano = qRgb(0, 255, 255);
constexpr QRgb kGiallo = qRgb(255, 255, 0);
constexpr QRgb kVerde = qRgb(0, 128, 0);

constexpr int kNumPosti = 7;
constexpr int kNumCarte = 12;

// One ingredient card: a picture box with its name card to the right.
struct Carta {
    const char* nome;
    int colonna;  // 0 left, 1 right
    int riga;     // 0 … 5 from the top
    const char* figura;
    const char* descrizione;
    bool manina;  // the pointing hand over the picture
};

// Cards 0 … 6 are the seven ingredients of a climate; the check reads their names back
// from the name cards.
constexpr std::array<Carta, kNumCarte> kCarte = {{
    {"Altitudine", 0, 0, ":/assets/ingr_0.svg", "cime di montagne innevate", true},
    {"Latitudine", 1, 5, ":/assets/ingr_1.svg", "un globo attraversato dai paralleli", true},
    {"Vicinanza al mare", 0, 2, ":/assets/ingr_2.svg", "una spiaggia con sole, ombrellone e sdraio", true},
    {"Distanza dal mare", 1, 3, ":/assets/ingr_3.svg", "una città di grattacieli di notte", true},
    {"Catene montuose", 1, 1, ":/assets/ingr_4.svg", "montagne innevate e una nuvola che soffia vento", true},
    {"Esposizione al sole", 0, 5, ":/assets/ingr_5.svg", "un grande sole con la faccia e lunghi raggi", true},
    {"Copertura vegetale", 1, 0, ":/assets/ingr_6.svg", "un gruppo di abeti", true},
    {"Vulcani", 0, 1, ":/assets/ingr_7.svg", "un vulcano in eruzione", true},
    {"Presenza di animali", 0, 3, ":/assets/ingr_8.svg", "una capra in un prato assolato", false},
    {"Vie di comunicazione", 1, 2, ":/assets/ingr_9.svg", "una strada dritta verso l'orizzonte", false},
    {"Vicinanza ai fiumi", 0, 4, ":/assets/ingr_10.svg", "un fiume in una valle con un pescatore", false},
    {"Longitudine", 1, 4, ":/assets/ingr_11.svg", "un globo attraversato dai meridiani", false},
}};

// The places in the pot, on its body below the soup.
struct Posto {
    int left, top, width, height;
    const char* progetto;  // design caption, emptied when the window opens
};
constexpr std::array<Posto, kNumPosti> kPosti = {{
    {1680, 3720, 975, 495, "boh 0"},
    {2640, 3480, 1095, 495, "boh 1"},
    {3840, 3600, 1095, 615, "boh 2"},
    {1320, 3000, 975, 615, "boh 3"},
    {2280, 2880, 975, 615, "boh 4"},
    {3240, 2760, 975, 615, "boh 5"},
    {4200, 3000, 1095, 615, "boh 6"},
}};

constexpr ElementSpec label(const char* name, int index, int left, int top, int width, int height,
                            const char* text, double points)
{
    return {.kind = Kind::Label, .name = name, .index = index, .left = left, .top = top, .width = width,
            .height = height, .text = text, .points = points, .bold = true, .colour = kBlu};
}

// Status line, Corretti / Errati, the faces, the instruction, the pot and the pencil.
constexpr ElementSpec kPagina[] = {
    ui::asStatusLine(label("Label4", -1, 120, 5400, 5775, 1335, "Prova 1", 12)),
    label("Label5", -1, 8640, 360, 1215, 495, "Errati", 14.25),
    label("Label6", -1, 8640, 0, 1455, 495, "Corretti", 14.25),
    ui::asCounter(label("Label7", 0, 10080, 0, 615, 495, "0", 14.25)),
    ui::asCounter(label("Label7", 1, 10080, 360, 615, 495, "0", 14.25)),
    {.kind = Kind::Picture, .name = "Image4", .left = 5880, .top = 5880, .width = 1650, .height = 1500,
     .text = ":/assets/face_frown.svg", .visible = false, .description = "una faccina triste"},
    {.kind = Kind::Picture, .name = "Image3", .left = 6000, .top = 5760, .width = 1650, .height = 1500,
     .text = ":/assets/face_smile.svg", .visible = false, .description = "una faccina sorridente"},
    label("Label1", 0, 120, 360, 6255, 1695,
          "Inserisci nel pentolone gli \"ingredienti\" che contribuiscono a determinare il clima, "
          "trascinandoli col mouse",
          15.75),
    {.kind = Kind::Picture, .name = "Image2", .left = 120, .top = 1800, .width = 5790, .height = 3495,
     .text = ":/assets/pot.svg", .border = true, .stretch = true, .description = "il pentolone sul fuoco"},
    {.kind = Kind::Picture, .name = "Image1", .index = 99, .left = 4920, .top = 240, .width = 2025, .height = 1845,
     .text = ":/assets/pencil.svg", .inset = 2, .description = "una matita colorata"},
};

constexpr std::array<ElementSpec, kNumPosti> postiNelPentolone()
{
    std::array<ElementSpec, kNumPosti> rows{};
    for (int i = 0; i < kNumPosti; ++i) {
        const Posto& p = kPosti[size_t(i)];
        rows[size_t(i)] = {.kind = Kind::Label, .name = "LblIngr", .index = i, .left = p.left, .top = p.top,
                           .width = p.width, .height = p.height, .text = p.progetto, .points = 9.75,
                           .bold = true, .colour = kCiano};
    }
    return rows;
}

constexpr int sinistraFigura(const Carta& c) { return c.colonna == 0 ? 6000 : 8520; }
constexpr int sinistraNome(const Carta& c) { return c.colonna == 0 ? 6840 : 9360; }

constexpr std::array<ElementSpec, kNumCarte> nomiDelleCarte()
{
    std::array<ElementSpec, kNumCarte> rows{};
    for (int i = 0; i < kNumCarte; ++i) {
        const Carta& c = kCarte[size_t(i)];
        rows[size_t(i)] = {.kind = Kind::Label, .name = "LblIngredienti", .index = i, .left = sinistraNome(c),
                           .top = 1560 + 720 * c.riga, .width = 1335, .height = 615, .text = c.nome,
                           .points = 9.75, .bold = true, .colour = kVerde, .border = true};
    }
    return rows;
}

// The partial counters, drawn after the cards' names.
constexpr ElementSpec kParziali[] = {
    ui::asCounter(label("Label7", 2, 10080, 720, 615, 375, "0", 12)),
    ui::asCounter(label("Label7", 3, 10080, 1080, 615, 375, "0", 12)),
    label("Label2", -1, 8040, 720, 1815, 375, "Giusti parziali", 12),
    label("Label3", -1, 8040, 1080, 1815, 375, "Errati parziali", 12),
};

constexpr std::array<ElementSpec, kNumCarte> figureDelleCarte()
{
    std::array<ElementSpec, kNumCarte> rows{};
    for (int i = 0; i < kNumCarte; ++i) {
        const Carta& c = kCarte[size_t(i)];
        rows[size_t(i)] = {.kind = Kind::PictureBox, .name = "picOption", .index = i, .left = sinistraFigura(c),
                           .top = 1440 + 720 * c.riga, .width = 765, .height = 705, .text = c.figura,
                           .stretch = true, .description = c.descrizione};
    }
    return rows;
}

constexpr auto kPostiRows = postiNelPentolone();
constexpr auto kNomiRows = nomiDelleCarte();
constexpr auto kFigureRows = figureDelleCarte();

// Keyboard order: "cambia", "azzera conteggio", "Controlla"; the help button never shows here.
constexpr ui::ButtonSpec kPulsanti[] = {
    {.name = "AniPushButton5", .left = 0, .top = 6840, .width = 2415, .height = 495, .caption = "azzera conteggio",
     .captionColour = kRosso, .frame1 = activities::kFrameRombo, .frame2 = activities::kFrameSorriso,
     .tabOrder = 1},
    {.name = "AniPushButton2", .left = 2640, .top = 6840, .width = 1335, .height = 495, .caption = "cambia",
     .captionColour = kRosso, .frame1 = activities::kFrameRombo, .frame2 = activities::kFrameSorriso,
     .tabOrder = 0},
    {.name = "AniPushButton1", .left = 8880, .top = 6840, .width = 1815, .height = 495, .caption = "Controlla",
     .captionColour = kBlu, .frame1 = activities::kFrameRombo, .frame2 = activities::kFrameSorriso,
     .tabOrder = 2},
    {.name = "AniPushButton3", .left = 7920, .top = 6240, .width = 2775, .height = 495,
     .caption = "hai bisogno d'aiuto ?", .frame1 = activities::kFrameCroceRossa,
     .frame2 = activities::kFrameCroceVerde, .tabOrder = 3, .visible = false},
    activities::pulsanteAscolta(6840, 4),
};

// Status texts and messages of the pot.
const QString kTrascina = QStringLiteral("Trascina nel pentolone l'ingrediente giusto");
const QString kProviamo = QStringLiteral("Proviamo ancora");
const QString kSetteIngredienti = QStringLiteral("Ci vogliono sette ingredienti");
const QString kMancano = QStringLiteral("Mancano alcuni ingredienti,\rne devi mettere sette");
const QString kDoppioneStato = QStringLiteral("Hai messo più di una volta lo stesso ingrediente");
const QString kDoppioneMessaggio = QStringLiteral("Hai messo più di una volta\rlo stesso ingrediente");
const QString kCasoNonContemplato = QStringLiteral("Caso non contemplato FrmTre !");

// The verdict by the number of right ingredients, 0 … 7.
QString verdetto(int giusti)
{
    switch (giusti) {
    case 7:
        return QStringLiteral("Eccezionale!!!");
    case 6:
        return QStringLiteral("Bene !!!\rne hai sbagliato solo uno\r"
                              "Fai doppio clic sull'ingrediente in pentola colorato diversamente ");
    case 5:
        return QStringLiteral("Bene !!!\rne hai sbagliato due\r"
                              "Fai doppio clic sugli ingrediente in pentola colorato diversamente ");
    case 4:
        return QStringLiteral("Bene !!!\rma ne hai sbagliato tre\r"
                              "Fai doppio clic sugli ingrediente in pentola colorato diversamente ");
    default:
        return activities::kControllaBene;
    }
}

} // namespace

FrmTre::FrmTre() : ui::Form(kActivity.name, QString::fromUtf8(kActivity.title), 10710, 7380)
{
    setPaper(squaredPaper());
    build(kPagina);
    build(kPostiRows);
    build(kNomiRows);
    build(kParziali);
    build(kFigureRows);
    buildButtons(kPulsanti);
    setWindowIcon(ui::svgIcon(QString::fromUtf8(kActivity.icon)));

    // One hand cursor for every card that shows it; hot spot at the fingertip, top left.
    // Made once for the whole program (and never freed, so it outlives the application's
    // own clean-up): a cursor from a picture is costly to make at every opening.
    static const QCursor* manina = new QCursor(
        ui::svgPixmap(QStringLiteral(":/assets/hand_cursor.svg"), QSize(32, 32), qGuiApp->devicePixelRatio()), 0, 0);
    m_manina = *manina;

    array<ui::Picture>("picOption").forEach([this](int i, ui::Picture* pic) {
        pic->setBackground(i <= 7 ? palette().color(QPalette::Base) : QColor(192, 192, 192));
        if (kCarte[size_t(i)].manina)
            pic->setCursor(m_manina);
        connect(pic, &ui::Picture::moved, this, [this, i] { picOption_MouseMove(i); });
        connect(pic, &ui::Picture::pressed, this, [this, i](Qt::MouseButton b) { picOption_MouseDown(i, b); });
        // A screen reader names the card by its ingredient and tells what the picture shows.
        pic->setAccessibleName(QString::fromUtf8(kCarte[size_t(i)].nome));
        pic->setAction(QStringLiteral("metti nel pentolone"));
        pic->setSelectable(true);
        connect(pic, &ui::Element::activated, this, [this, i] { mettiNelPentolone(i); });
    });

    ui::Picture* pentolone = picture("Image2");
    pentolone->setDropType(kTipoIngrediente);
    connect(pentolone, &ui::Picture::dropped, this, &FrmTre::Image2_DragDrop);
    connect(pentolone, &ui::Picture::pressed, this, [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            usaScelta(-1);
    });

    const auto posti = array<ui::Label>("LblIngr");
    posti.forEach([](int i, ui::Label* posto) {
        posto->setDropType(kTipoIngrediente);
        // Empty places have no caption: a screen reader tells them apart by their number.
        posto->setAccessibleName(QStringLiteral("posto %1").arg(i + 1));
    });
    posti.connectEach(this, &ui::Label::dropped, [this](int i) { LblIngr_DragDrop(i); });
    // A double click is a click first: when that click put the chosen card into this very
    // place, the gesture was "put it here", and its double click leaves the card in.
    posti.connectEach(this, &ui::Label::clicked, [this](int i) { m_postoDelClic = usaScelta(i); });
    posti.connectEach(this, &ui::Label::doubleClicked, [this](int i) {
        const bool appenaMesso = i == m_postoDelClic;
        m_postoDelClic = -1;
        if (!appenaMesso)
            LblIngr_DblClick(i);
    });
    posti.connectEach(this, &ui::Element::activated, [this](int i) { LblIngr_DblClick(i); });

    // Keyboard order: the cards column by column, top to bottom, then the places.
    std::vector<ui::Element*> ordine;
    for (int colonna = 0; colonna < 2; ++colonna)
        for (int riga = 0; riga < 6; ++riga)
            for (int i = 0; i < kNumCarte; ++i)
                if (kCarte[size_t(i)].colonna == colonna && kCarte[size_t(i)].riga == riga)
                    ordine.push_back(picture("picOption", i));
    posti.forEach([&ordine](int, ui::Label* posto) { ordine.push_back(posto); });
    setKeyboardOrder(std::move(ordine));

    connect(button("AniPushButton1"), &QAbstractButton::clicked, this, &FrmTre::AniPushButton1_Click);
    connect(button("AniPushButton2"), &QAbstractButton::clicked, this, &FrmTre::AniPushButton2_Click);
    connect(button("AniPushButton5"), &QAbstractButton::clicked, this, &FrmTre::AniPushButton5_Click);
    activities::collegaAscolta(*this);

    // A finger on a card drags it; every other touch becomes the mouse click Qt makes of it.
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_iconaTocco = new QLabel(this);
    m_iconaTocco->setObjectName(QStringLiteral("iconaTocco"));
    m_iconaTocco->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_iconaTocco->setFixedSize(32, 32);
    m_iconaTocco->hide();

    Form_Load();
}

void FrmTre::Form_Load()
{
    button("AniPushButton3")->hide();
    picture("Image3")->hide();
    picture("Image4")->hide();
    for (int k = 0; k < kNumPosti; ++k)
        scriviPosto(k, QString());
    state::AzzeraStato();
    PreparaPentolone();
}

void FrmTre::PreparaPentolone()
{
    m_numDoppioni = 0;
    for (int k = 0; k < kNumPosti; ++k)
        coloraPosto(k, kCiano);
    picture("Image3")->hide();
    picture("Image4")->hide();
    label("Label4")->setCaption(kTrascina);
}

void FrmTre::casoNonContemplato()
{
    ui::showMessage(this, kCasoNonContemplato, ui::MsgIcon::Exclamation);
    // close() only schedules the deletion, so the handler that called us unwinds safely.
    close();
}

void FrmTre::picOption_MouseMove(int index)
{
    if (index < 0 || index >= kNumCarte) {
        casoNonContemplato();
        return;
    }
    label("Label4")->setCaption(label("LblIngredienti", index)->caption());
}

void FrmTre::picOption_MouseDown(int index, Qt::MouseButton button)
{
    if (index < 0 || index >= kNumCarte) {
        casoNonContemplato();
        return;
    }
    m_ingredienteTrascinato = label("LblIngredienti", index)->caption();
    QDrag* drag = preparaTrascinamento(index);
    const QPoint inizio = QCursor::pos();
    m_rilasciato = false;
    QPointer<FrmTre> vivo(this);
    if (m_dragHook) {
        m_dragHook(drag);
        drag->deleteLater();
    } else {
        // Blocks until the drop; Qt disposes of the drag object afterwards.
        drag->exec(Qt::CopyAction);
    }
    // The window may have been closed while the drag ran.
    if (!vivo)
        return;
    // A press that let go where it began, with nothing dropped, was a click: it chooses the card.
    if (button == Qt::LeftButton && !m_rilasciato
        && (QCursor::pos() - inizio).manhattanLength() < QApplication::startDragDistance())
        scegliCarta(index);
}

QDrag* FrmTre::preparaTrascinamento(int index)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(ui::makeDragData(this, kTipoIngrediente, QByteArray::number(index)));

    const qreal dpr = devicePixelRatioF();
    drag->setPixmap(ui::svgPixmap(QString::fromLatin1(kCarte[size_t(index)].figura), QSize(32, 32), dpr));
    drag->setHotSpot(QPoint(16, 16));
    // The icon itself is the pointer for the whole drag, over a target or not: no arrow,
    // no "forbidden" sign beside it.
    QPixmap niente(QSize(32, 32) * dpr);
    niente.setDevicePixelRatio(dpr);
    niente.fill(Qt::transparent);
    for (Qt::DropAction a : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction, Qt::IgnoreAction})
        drag->setDragCursor(niente, a);
    return drag;
}

int FrmTre::primoPostoVuoto() const
{
    for (int k = 0; k < kNumPosti; ++k)
        if (label("LblIngr", k)->caption().isEmpty())
            return k;
    return -1;
}

void FrmTre::DropNelPentolone()
{
    // Whatever goes into the pot ends a choice.
    scegliCarta(-1);
    if (const int k = primoPostoVuoto(); k >= 0)
        scriviPosto(k, m_ingredienteTrascinato);
}

void FrmTre::Image2_DragDrop()
{
    m_rilasciato = true;
    DropNelPentolone();
}

void FrmTre::LblIngr_DragDrop(int)
{
    m_rilasciato = true;
    DropNelPentolone();
}

void FrmTre::scriviPosto(int index, const QString& ingrediente)
{
    ui::Label* posto = label("LblIngr", index);
    posto->setCaption(ingrediente);
    // Only a filled place has something to take out.
    posto->setAction(ingrediente.isEmpty() ? QString() : QStringLiteral("togli dal pentolone"));
    descriviPosto(index);
}

void FrmTre::coloraPosto(int index, QRgb colore)
{
    label("LblIngr", index)->setColour(QColor::fromRgb(colore));
    descriviPosto(index);
}

void FrmTre::descriviPosto(int index)
{
    // What the eye reads from the place, in words: its colour's message, or that it is empty.
    ui::Label* posto = label("LblIngr", index);
    const QRgb colore = posto->colour().rgb();
    posto->setAccessibleDescription(colore == kRosso                ? QStringLiteral("ripetuto")
                                    : colore == kGiallo             ? QStringLiteral("sbagliato")
                                    : posto->caption().isEmpty()    ? QStringLiteral("vuoto")
                                                                    : QString());
}

void FrmTre::mettiNelPentolone(int index)
{
    if (index < 0 || index >= kNumCarte) {
        casoNonContemplato();
        return;
    }
    // What a drag from the card into the pot does: the name shows, the card is taken, the pot gets it.
    picOption_MouseMove(index);
    m_ingredienteTrascinato = label("LblIngredienti", index)->caption();
    const bool pieno = primoPostoVuoto() < 0;
    Image2_DragDrop();
    // Someone who cannot see the pot hears where the ingredient went, or that it is full.
    announce(pieno ? QStringLiteral("Il pentolone è pieno")
                       : m_ingredienteTrascinato + QStringLiteral(" nel pentolone"));
}

void FrmTre::scegliCarta(int index)
{
    if (index == m_cartaScelta)
        return;
    if (ui::Picture* prima = picture("picOption", m_cartaScelta))
        prima->setSelected(false);
    m_cartaScelta = -1;
    if (index < 0 || index >= kNumCarte)
        return;
    m_cartaScelta = index;
    picture("picOption", index)->setSelected(true);
}

int FrmTre::usaScelta(int posto)
{
    const int carta = m_cartaScelta;
    if (carta < 0)
        return -1;
    // As the drag of that card there would end: its name in the status line, whatever the
    // pointer passed over on the way, and the drop.
    picOption_MouseMove(carta);
    m_ingredienteTrascinato = label("LblIngredienti", carta)->caption();
    const int riempito = primoPostoVuoto();
    if (posto < 0)
        Image2_DragDrop();
    else
        LblIngr_DragDrop(posto);
    return riempito;
}

void FrmTre::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_cartaScelta >= 0) {
        scegliCarta(-1);
        event->accept();
        return;
    }
    // Delete takes an ingredient out of the focused place, as Space and Enter do.
    if (ui::Element* e = focusElement(); e && event->key() == Qt::Key_Delete) {
        for (int k = 0; k < kNumPosti; ++k) {
            if (e == label("LblIngr", k)) {
                e->trigger();
                event->accept();
                return;
            }
        }
    }
    ui::Form::keyPressEvent(event);
}

void FrmTre::LblIngr_DblClick(int index)
{
    picture("Image3")->hide();
    picture("Image4")->hide();
    state::quiz().Controllato = state::NO;
    if (index < 0 || index >= kNumPosti) {
        casoNonContemplato();
        return;
    }
    scriviPosto(index, QString());
    coloraPosto(index, kCiano);
}

void FrmTre::svuotaPentolone()
{
    // "cambia" and "azzera conteggio" start the pot afresh, and a chosen card ends with
    // them, as a drag cannot outlast a button press.
    scegliCarta(-1);
    for (int k = 0; k < kNumPosti; ++k) {
        coloraPosto(k, kCiano);
        scriviPosto(k, QString());
    }
}

void FrmTre::AniPushButton2_Click()
{
    state::quiz().Controllato = state::NO;
    picture("Image3")->hide();
    picture("Image4")->hide();
    label("Label4")->setCaption(kProviamo);
    svuotaPentolone();
    announce(kProviamo);
    ui::reader().read(this, {activities::statoDaLeggere(*this)});
}

std::vector<ui::Spoken> FrmTre::spokenQuestion() const
{
    ui::Label* istruzione = label("Label1", 0);
    return {{ui::Reader::spokenLines(istruzione->caption()), istruzione}};
}

std::vector<ui::Spoken> FrmTre::spokenChoices() const
{
    std::vector<ui::Spoken> carte;
    for (ui::Element* e : keyboardOrder())
        if (qobject_cast<ui::Picture*>(e) && !e->isHidden())
            carte.push_back({ui::Reader::spokenText(e), e});
    return carte;
}

void FrmTre::AniPushButton1_Click()
{
    ControllaPentolone();
    activities::annunciaVerdetto(*this);
}

void FrmTre::mostraContatori()
{
    const state::QuizState& q = state::quiz();
    label("Label7", 0)->setCaption(state::testoContatore(q.NumCorretti));
    label("Label7", 1)->setCaption(state::testoContatore(q.NumErrati));
    label("Label7", 2)->setCaption(state::testoContatore(q.NumGiustiParziali));
    label("Label7", 3)->setCaption(state::testoContatore(q.NumErratiParziali));
}

void FrmTre::ControllaPentolone()
{
    state::QuizState& q = state::quiz();
    if (q.Controllato == state::SI) {
        label("Label4")->setCaption(activities::kGiaFatta);
        return;
    }
    q.NumGiustiParziali = 0;
    q.NumErratiParziali = 0;

    // Seven ingredients, none of them twice.
    for (int k = 0; k < kNumPosti; ++k) {
        ui::Label* posto = label("LblIngr", k);
        if (posto->caption().isEmpty()) {
            label("Label4")->setCaption(kSetteIngredienti);
            ui::showMessage(this, kMancano, ui::MsgIcon::Information);
            return;
        }
        coloraPosto(k, kCiano);
        m_numDoppioni = 0;
        for (int j = 0; j < kNumPosti; ++j) {
            if (j == k)
                continue;
            ui::Label* altro = label("LblIngr", j);
            if (altro->caption() == posto->caption()) {
                state::aggiungiUno(m_numDoppioni);
                coloraPosto(k, kRosso);
                coloraPosto(j, kRosso);
            }
        }
        if (m_numDoppioni > 0) {
            label("Label4")->setCaption(kDoppioneStato);
            ui::showMessage(this, kDoppioneMessaggio, ui::MsgIcon::Information);
            return;
        }
    }

    // Each place against the answer key on the first seven name cards.
    for (int k = 0; k < kNumPosti; ++k) {
        ui::Label* posto = label("LblIngr", k);
        bool giusto = false;
        for (int i = 0; i < kNumPosti && !giusto; ++i)
            giusto = posto->caption() == label("LblIngredienti", i)->caption();
        if (giusto) {
            state::aggiungiUno(q.NumCorretti);
            state::aggiungiUno(q.NumGiustiParziali);
        } else {
            coloraPosto(k, kGiallo);
            state::aggiungiUno(q.NumErrati);
            state::aggiungiUno(q.NumErratiParziali);
        }
    }

    label("Label4")->setCaption(verdetto(q.NumGiustiParziali));
    const bool bene = q.NumGiustiParziali >= 4;
    picture("Image3")->setVisible(bene);
    picture("Image4")->setVisible(!bene);

    mostraContatori();
    q.Controllato = state::SI;
}

void FrmTre::AniPushButton5_Click()
{
    state::QuizState& q = state::quiz();
    q.Controllato = state::NO;
    q.NumCorretti = 0;
    q.NumErrati = 0;
    q.NumGiustiParziali = 0;
    q.NumErratiParziali = 0;
    label("Label7", 2)->setCaption(state::testoContatore(q.NumGiustiParziali));
    label("Label7", 3)->setCaption(state::testoContatore(q.NumErratiParziali));
    picture("Image3")->hide();
    picture("Image4")->hide();
    button("AniPushButton3")->hide();
    label("Label7", 0)->setCaption(state::testoContatore(q.NumCorretti));
    label("Label7", 1)->setCaption(state::testoContatore(q.NumErrati));
    label("Label4")->setCaption(activities::kRicominciamo);
    svuotaPentolone();
    picture("Image3")->hide();
    picture("Image4")->hide();
    announce(activities::kRicominciamo);
}

// ---------------------------------------------------------------- touch

bool FrmTre::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin: {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (!touch->points().isEmpty()) {
            const ui::Element* sotto = elementAt(touch->points().first().position().toPoint());
            for (int i = 0; i < kNumCarte; ++i)
                if (sotto && sotto == picture("picOption", i))
                    return toccoSuCarta(i, touch);
        }
        // Not on a card: left unhandled, the touch reaches the controls as a mouse click.
        event->ignore();
        return false;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (m_cartaToccata >= 0)
            return toccoSuCarta(m_cartaToccata, static_cast<QTouchEvent*>(event));
        event->ignore();
        return false;
    default:
        return ui::Form::event(event);
    }
}

// A finger on a card drags it like the mouse does: the name shows, the ingredient is
// remembered, its icon follows the finger, and lifting the finger over the pot or a place
// drops it there. Lifting it anywhere else changes nothing.
bool FrmTre::toccoSuCarta(int index, QTouchEvent* event)
{
    event->accept();
    if (event->points().isEmpty())
        return true;
    const QPoint qui = event->points().first().position().toPoint();
    const QPoint angolo = qui - QPoint(16, 16);

    switch (event->type()) {
    case QEvent::TouchBegin:
        m_inizioTocco = qui;
        ui::reader().point(this, picture("picOption", index));
        picOption_MouseMove(index);
        m_ingredienteTrascinato = label("LblIngredienti", index)->caption();
        m_cartaToccata = index;
        m_iconaTocco->setPixmap(ui::svgPixmap(QString::fromLatin1(kCarte[size_t(index)].figura), QSize(32, 32),
                                              devicePixelRatioF()));
        m_iconaTocco->move(angolo);
        m_iconaTocco->raise();
        m_iconaTocco->show();
        break;
    case QEvent::TouchUpdate:
        if (m_cartaToccata >= 0)
            m_iconaTocco->move(angolo);
        break;
    case QEvent::TouchEnd: {
        m_iconaTocco->hide();
        if (m_cartaToccata < 0)
            break;
        m_cartaToccata = -1;
        // A tap, the finger lifted where it came down, chooses the card.
        if ((qui - m_inizioTocco).manhattanLength() < QApplication::startDragDistance()) {
            scegliCarta(index);
            break;
        }
        // The same targets a mouse drop finds: the topmost control there that takes drops.
        const ui::Element* bersaglio = elementAt(qui);
        if (!bersaglio || !bersaglio->acceptDrops())
            break;
        if (bersaglio == picture("Image2")) {
            Image2_DragDrop();
        } else {
            for (int k = 0; k < kNumPosti; ++k)
                if (bersaglio == label("LblIngr", k))
                    LblIngr_DragDrop(k);
        }
        break;
    }
    default:  // TouchCancel
        m_iconaTocco->hide();
        m_cartaToccata = -1;
        break;
    }
    return true;
}

ui::Form* createFrmTre()
{
    return new FrmTre;
}

} // namespace nimbra::ingredienti
