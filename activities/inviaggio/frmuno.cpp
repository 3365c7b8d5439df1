/*
 * The "In viaggio" quiz window: a fixed table draws a child, a thought bubble, a suitcase and nine
 * answer boxes, and the child marks boxes with a red X before pressing "Controlla". The
 * constructor builds the screen, wires the clicks and calls load, which resets the shared quiz
 * state and draws the first question through NuovoProblemaUno and mostraDomanda. Clicking a box or
 * its mark toggles the mark and clears state::quiz().Controllato. ControllaUno judges the marks
 * against the question's bit set and sets that flag, so a second check without a change is
 * refused. m_problemi records which of the two questions were answered right, so cambia skips
 * them.
 */
#include "activities/inviaggio/frmuno.h"

#include "state/quizstate.h"
#include "state/random.h"
#include "ui/messages.h"
#include "ui/svgcache.h"

#include <array>
#include <initializer_list>

namespace nimbra::inviaggio {

namespace {

using ui::ElementSpec;
using ui::Fill;
using ui::Kind;
using ui::ShapeKind;

constexpr QRgb kPink = qRgb(255, 128, 255);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kDarkBlue = qRgb(0, 0, 192);
constexpr QRgb kBrown = qRgb(128, 64, 64);
constexpr QRgb kLeather = qRgb(128, 64, 0);
constexpr QRgb kMagenta = qRgb(255, 0, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kOrange = qRgb(255, 128, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kCyan = qRgb(0, 255, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);

// Builds one shape row of the screen table; the outline is 3 wide unless a row passes another
// width, as the umbrella rows pass 1.
constexpr ElementSpec shape(const char* name, int index, int left, int top, int width, int height, ShapeKind kind,
                            Fill fill, QRgb colour, int border = 3)
{
    return {.kind = Kind::Shape, .name = name, .index = index, .left = left, .top = top, .width = width,
            .height = height, .colour = colour, .shape = kind, .fill = fill, .lineWidth = border};
}

// A shape row whose kind is always Rectangle.
constexpr ElementSpec rect(const char* name, int index, int left, int top, int width, int height, Fill fill,
                           QRgb colour, int border = 3)
{
    return shape(name, index, left, top, width, height, ShapeKind::Rectangle, fill, colour, border);
}

// Design-time captions; mostraDomanda overwrites the caption of every box it shows and hides the
// others.
constexpr const char* kDesignTexts[] = {"boh 0", "boh 1", "boh 2", "boh 3", "boh 4",
                                        "boh 5", "boh 6", "boh 7", "boh 8"};

// Answer box k: one column, 600 twips apart.
constexpr ElementSpec box(int k)
{
    // Example: box 3 sits at top 960 + 600 * 3 = 2760, so the nine boxes fill 960 to 6255.
    return {.kind = Kind::Label, .name = "Label3", .index = k, .left = 7560, .top = 960 + 600 * k, .width = 3015,
            .height = 495, .text = kDesignTexts[k], .points = 15.75, .colour = kNavy, .border = true};
}

// The red X over the right end of box k; the marks of boxes 0 and 4 are taller.
constexpr ElementSpec mark(int k)
{
    // Each mark starts 240 above its box; for k = 2 it spans 1920 to 2775, across box 2 at 2160 to
    // 2655. Marks start hidden and only a click shows them.
    return {.kind = Kind::Label, .name = "Label9", .index = k, .left = 9720, .top = 720 + 600 * k, .width = 615,
            .height = (k == 0 || k == 4) ? 975 : 855, .text = "X", .points = 36, .bold = true, .colour = kRed,
            .visible = false};
}

// Both question labels share one position; PulisciRisposteUno hides both and mostraDomanda shows
// the one of the current question.
constexpr ElementSpec question(int index, const char* text)
{
    return {.kind = Kind::Label, .name = "LBLProblema", .index = index, .left = 3480, .top = 480, .width = 3615,
            .height = 1935, .text = text, .points = 14.25, .colour = kBlack};
}

// Bold blue captions and counters, 14.25 points unless a row asks otherwise.
constexpr ElementSpec blueLabel(const char* name, int index, int left, int top, int width, int height,
                                const char* text, double points = 14.25)
{
    return {.kind = Kind::Label, .name = name, .index = index, .left = left, .top = top, .width = width,
            .height = height, .text = text, .points = points, .bold = true, .colour = kBlue};
}

// Back to front: a later row is painted over an earlier one.
constexpr ElementSpec kScreen[] = {
    // The child.
    shape("Shape2", 0, 1080, 1920, 1215, 1095, ShapeKind::Circle, Fill::Solid, kPink),
    shape("Shape2", 1, 840, 3000, 1695, 1575, ShapeKind::Circle, Fill::Solid, kPink),
    rect("Shape3", 0, 1800, 4320, 375, 855, Fill::CrossHatch, kBlue),
    rect("Shape3", 1, 1200, 4320, 375, 855, Fill::CrossHatch, kBlue),
    rect("Shape3", 2, 960, 3840, 1455, 855, Fill::CrossHatch, kBlue),
    rect("Shape3", 3, 1800, 5160, 615, 255, Fill::CrossHatch, kBrown),
    rect("Shape3", 4, 960, 5160, 615, 255, Fill::CrossHatch, kBrown),
    rect("Shape3", 5, 2280, 3240, 735, 375, Fill::CrossHatch, kMagenta),
    rect("Shape3", 6, 360, 3240, 735, 375, Fill::CrossHatch, kMagenta),
    rect("Shape3", 7, 3000, 2880, 375, 735, Fill::CrossHatch, kMagenta),
    rect("Shape3", 8, 360, 3600, 375, 615, Fill::CrossHatch, kMagenta),
    shape("Shape2", 2, 2880, 2400, 615, 615, ShapeKind::Circle, Fill::Solid, kPink),
    shape("Shape2", 3, 240, 4080, 615, 615, ShapeKind::Circle, Fill::Solid, kPink),
    rect("Cappello", 0, 1200, 1800, 975, 495, Fill::CrossHatch, kBlue),
    rect("Cappello", 1, 720, 2280, 615, 255, Fill::CrossHatch, kBlue),
    // The thought bubble and the suitcase.
    shape("Shape4", 0, 3000, 0, 4335, 2895, ShapeKind::Oval, Fill::White, kWhite),
    shape("Shape4", 1, 2400, 1560, 615, 495, ShapeKind::Oval, Fill::White, kWhite),
    shape("Shape4", 2, 2280, 2040, 375, 255, ShapeKind::Oval, Fill::White, kWhite),
    rect("Shape5", 0, 3240, 4200, 2295, 1215, Fill::Solid, kLeather),
    shape("Shape5", 1, 4080, 3840, 615, 375, ShapeKind::RoundedRectangle, Fill::Opaque, kYellow),
    rect("Shape5", 2, 3480, 4560, 375, 255, Fill::Solid, kWhite),
    rect("Shape5", 3, 3960, 4320, 615, 375, Fill::Solid, kCyan),
    rect("Shape5", 4, 4560, 4800, 495, 375, Fill::Solid, kPink),
    // Status line, pencil, counters, faces, title.
    ui::asStatusLine(blueLabel("Label4", -1, 120, 5520, 5655, 1335, "Prova 1")),
    {.kind = Kind::Picture, .name = "Image1", .index = 99, .left = 6240, .top = 0, .width = 2025, .height = 1845,
     .text = ":/assets/pencil.svg", .inset = 2, .description = "una matita colorata"},
    blueLabel("Label5", -1, 8640, 480, 1215, 495, "Errati"),
    blueLabel("Label6", -1, 8640, 120, 1455, 495, "Corretti"),
    ui::asCounter(blueLabel("Label7", 0, 10080, 120, 615, 495, "0")),
    ui::asCounter(blueLabel("Label7", 1, 10080, 480, 615, 495, "0")),
    {.kind = Kind::Picture, .name = "Image4", .left = 5640, .top = 6000, .width = 1650, .height = 1500,
     .text = ":/assets/face_frown.svg", .visible = false, .description = "una faccina triste"},
    {.kind = Kind::Picture, .name = "Image3", .left = 5760, .top = 5880, .width = 1650, .height = 1500,
     .text = ":/assets/face_smile.svg", .visible = false, .description = "una faccina sorridente"},
    blueLabel("Label1", 0, 120, 120, 2535, 855, "In viaggio", 24),
    // Questions, answer boxes and their marks, in the order they overlap.
    box(2), box(1), box(0),
    mark(2), mark(1), mark(0),
    question(0, "Devi andare in vacanza in un paese lontano e sconosciuto, prima di preparare la valigia ti "
                "devi informare su:"),
    question(1, "Secondo te che clima ci sarà nella zona che deve raggiungere questo bambino?"),
    box(3), box(4), box(5), box(6), box(7),
    mark(4), mark(6), mark(7), mark(5), mark(3),
    box(8),
    mark(8),
    // Braces, then the garments over the limbs and the cap.
    rect("Shape3", 11, 1200, 3000, 255, 855, Fill::CrossHatch, kBlue),
    rect("Shape3", 12, 1920, 3000, 255, 855, Fill::CrossHatch, kBlue),
    shape("Guanto", 0, 2880, 2280, 615, 735, ShapeKind::Oval, Fill::Solid, kRed),
    shape("Guanto", 1, 2640, 2640, 375, 375, ShapeKind::Oval, Fill::Solid, kRed),
    shape("Berretto", 1, 1320, 1440, 735, 735, ShapeKind::Oval, Fill::Solid, kRed),
    rect("Berretto", 0, 1200, 1800, 975, 495, Fill::CrossHatch, kBlue),
    shape("Berretto", 2, 1440, 960, 495, 495, ShapeKind::Oval, Fill::CrossHatch, kDarkBlue),
    rect("Stivale", 0, 1680, 5160, 735, 375, Fill::CrossHatch, kOrange),
    rect("Stivale", 1, 1800, 4800, 375, 375, Fill::CrossHatch, kOrange),
    rect("Stivale", 2, 960, 5160, 735, 375, Fill::CrossHatch, kOrange),
    rect("Stivale", 3, 1200, 4800, 375, 375, Fill::CrossHatch, kOrange),
    shape("Giacca", 0, 840, 3000, 1695, 1455, ShapeKind::RoundedRectangle, Fill::Vertical, kOrange),
    shape("Giacca", 1, 720, 3960, 1935, 495, ShapeKind::RoundedRectangle, Fill::Horizontal, kOrange),
    shape("Giacca", 2, 240, 3120, 615, 495, ShapeKind::RoundedRectangle, Fill::Horizontal, kOrange),
    shape("Giacca", 3, 2520, 3120, 495, 495, ShapeKind::RoundedRectangle, Fill::Horizontal, kOrange),
    shape("Giacca", 4, 240, 3600, 495, 495, ShapeKind::RoundedRectangle, Fill::Vertical, kOrange),
    shape("Giacca", 5, 3000, 3000, 495, 615, ShapeKind::RoundedRectangle, Fill::Vertical, kOrange),
    shape("Sciarpa", 1, 1680, 3120, 375, 1215, ShapeKind::RoundedRectangle, Fill::Solid, kYellow),
    shape("Sciarpa", 0, 1200, 2880, 975, 255, ShapeKind::RoundedRectangle, Fill::Solid, kYellow),
    shape("Guanto", 2, 240, 4080, 615, 735, ShapeKind::Oval, Fill::Solid, kRed),
    shape("Guanto", 3, 720, 4080, 375, 375, ShapeKind::Oval, Fill::Solid, kRed),
    rect("Ombrello", 0, 2880, 5040, 135, 375, Fill::Solid, kYellow, 1),
    rect("Ombrello", 1, 2760, 4440, 375, 615, Fill::Solid, kRed, 1),
    rect("Ombrello", 2, 2640, 3960, 615, 495, Fill::Solid, kRed, 1),
    rect("Ombrello", 3, 2880, 3600, 135, 375, Fill::Solid, kGreen, 1),
    rect("Ombrello", 4, 2880, 3480, 375, 135, Fill::Solid, kGreen, 1),
    rect("Ombrello", 5, 3240, 3480, 135, 255, Fill::Solid, kGreen, 1),
};


// tabOrder sets the keyboard order of the buttons; the help button starts hidden and load hides it
// again.
constexpr ui::ButtonSpec kButtons[] = {
    {.name = "AniPushButton5", .left = 0, .top = 6960, .width = 2415, .height = 495, .caption = "azzera conteggio",
     .captionColour = kRed, .frame1 = activities::kFrameRombo, .frame2 = activities::kFrameSorriso, .tabOrder = 3},
    {.name = "AniPushButton2", .left = 2640, .top = 6960, .width = 1335, .height = 495, .caption = "cambia",
     .captionColour = kRed, .frame1 = activities::kFrameRombo, .frame2 = activities::kFrameSorriso, .tabOrder = 2},
    {.name = "AniPushButton3", .left = 7560, .top = 6360, .width = 1335, .height = 1095,
     .caption = "hai bisogno d'aiuto ?", .frame1 = activities::kFrameCroceRossa,
     .frame2 = activities::kFrameCroceVerde, .tabOrder = 1, .visible = false},
    {.name = "AniPushButton1", .left = 8880, .top = 6960, .width = 1815, .height = 495, .caption = "Controlla",
     .captionColour = kBlue, .frame1 = activities::kFrameRombo, .frame2 = activities::kFrameSorriso, .tabOrder = 4},
    activities::pulsanteAscolta(6960, 5),
};

// The question bank.
constexpr unsigned caselle(std::initializer_list<int> boxes)
{
    // Folds box numbers into a bit set, bit k for box k; caselle({1, 4, 7}) is 2 + 16 + 128 = 146.
    // Each number must be below 32.
    unsigned set = 0;
    for (int k : boxes)
        set |= 1u << k;
    return set;
}

struct Domanda {
    int caselle;                             // boxes on show: Label3(0) … Label3(caselle - 1)
    // Only the first `caselle` texts are read; for the second question the five unnamed entries
    // are null pointers.
    std::array<const char*, FrmUno::kCaselle> testi;
    unsigned giuste;                         // the exact set of marks of a right answer
    const char* verdetto;                    // status text of a right answer
};

// Question p of the program is row p - 1: 1 asks what to learn about a climate, 2 asks which
// climate the child is dressed for.
constexpr Domanda kDomande[] = {
    {9,
     {"Numero Abitanti", "Temperatura", "Traffico", "Storia del paese", "Precipitazioni", "Programmi televisivi",
      "Mezzi di trasporto", "Venti", "Cibi più diffusi"},
     caselle({1, 4, 7}),
     "Eccezionale !!!\rIl clima è un insieme di fattori:\rTemperatura, precipitazioni e venti"},
    {4, {"Caldo secco", "Torrido", "Polare", "Freddo e umido"}, caselle({3}), "Eccezionale !!!"},
};
// Two questions, numbered 1 and 2 everywhere else in this file.
constexpr int kNumeroDomande = int(std::size(kDomande));

// Question p of the bank, or nullptr for a number that names none.
const Domanda* domanda(int p)
{
    // Example: p = 2 gives &kDomande[1]; 0 and 3 give nullptr, which callers treat as an unknown
    // question.
    return p >= 1 && p <= kNumeroDomande ? &kDomande[p - 1] : nullptr;
}

// Everything the child can wear; the peaked cap is the only garment of question 1.
constexpr const char* kCappello = "Cappello";
// The garments shown for question 2 and hidden for question 1, so the child's clothes are the
// clue.
constexpr const char* kVestiti[] = {"Sciarpa", "Giacca", "Guanto", "Berretto", "Stivale", "Ombrello"};

} // namespace

// The window is 10725 by 7470 in the same twip units as the table. build and buildButtons run
// before any lookup by name below, and load runs last, on a complete screen.
FrmUno::FrmUno(QWidget* parent)
    : ui::Form(kActivity.name, QString::fromUtf8(kActivity.title), 10725, 7470, parent)
{
    setWindowIcon(ui::svgIcon(QString::fromUtf8(kActivity.icon)));
    setPaper(squaredPaper());
    build(kScreen);
    buildButtons(kButtons);

    // A click on a box shows its mark; a click on the mark, which lies over the box's right end,
    // hides it again.
    array<ui::Label>("Label3").connectEach(this, &ui::Label::clicked, [this](int i) { Label3_Click(i); });
    array<ui::Label>("Label9").connectEach(this, &ui::Label::clicked, [this](int i) { Label9_Click(i); });
    // Every right box is to be marked: a screen reader tells them as check boxes.
    activities::caselleDaTastiera(*this, kCaselle, QAccessible::CheckBox, [this](int i) { Label3_Click(i); },
                                  [this](int i) { Label9_Click(i); });
    connect(button("AniPushButton1"), &QAbstractButton::clicked, this, &FrmUno::AniPushButton1_Click);
    connect(button("AniPushButton2"), &QAbstractButton::clicked, this, &FrmUno::AniPushButton2_Click);
    connect(button("AniPushButton3"), &QAbstractButton::clicked, this, &FrmUno::AniPushButton3_Click);
    connect(button("AniPushButton5"), &QAbstractButton::clicked, this, &FrmUno::AniPushButton5_Click);
    activities::collegaAscolta(*this);

    load();
}

void FrmUno::load()
{
    button("AniPushButton3")->hide();
    picture("Image3")->hide();
    picture("Image4")->hide();
    // The question record is sized for the whole bank before anything is drawn from it.
    m_problemi.crea(kNumeroDomande);
    state::AzzeraStato();
    NuovoProblemaUno();
}

void FrmUno::setStatus(const QString& text)
{
    label("Label4")->setCaption(text);
}

// Each pass first clears the screen and then draws a number, repeating while it names a question
// already answered right. If both are done on entry, the old screen stays and only the status
// changes to the compliment.
void FrmUno::NuovoProblemaUno()
{
    // A question already answered right is drawn again until the other one comes up.
    for (;;) {
        if (m_problemi.fatto(1) && m_problemi.fatto(2)) {
            setStatus(activities::kComplimenti);
            return;
        }
        PulisciRisposteUno();
        // The drawn number is kept even if it names no question; mostraDomanda then shows the
        // guard message instead.
        m_problemi.NumeroEstratto = int16_t(state::estrai(kNumeroDomande));
        if (!m_problemi.fatto(m_problemi.NumeroEstratto))
            break;
    }
    mostraDomanda(m_problemi.NumeroEstratto);
}

// Sets ProblemaCorrente only for a known question, so an unknown number leaves it at the 0
// PulisciRisposteUno wrote.
void FrmUno::mostraDomanda(int q)
{
    const Domanda* d = domanda(q);
    if (!d) {
        casoNonContemplato();
        return;
    }
    label("LBLProblema", q - 1)->show();
    m_problemi.ProblemaCorrente = int16_t(q);
    // Question 1 strips the child down to the cap; any other question dresses it fully.
    if (q == 1)
        SvestiBambino();
    else
        VestiBambino();
    // Example: question 2 has caselle 4, so Label3(0) to Label3(3) get its four texts and
    // Label3(4) to Label3(8) are hidden.
    for (int k = 0; k < kCaselle; ++k) {
        ui::Label* l = label("Label3", k);
        l->setVisible(k < d->caselle);
        if (k < d->caselle)
            l->setCaption(QString::fromUtf8(d->testi[size_t(k)]));
    }
}

// Hides every mark, both questions and both faces, and zeroes ProblemaCorrente so a check before
// the next question reports that there is none.
void FrmUno::PulisciRisposteUno()
{
    m_problemi.ProblemaCorrente = 0;
    for (int k = 0; k < kCaselle; ++k)
        label("Label9", k)->hide();
    label("LBLProblema", 0)->hide();
    label("LBLProblema", 1)->hide();
    picture("Image3")->hide();
    picture("Image4")->hide();
    setStatus(activities::kCliccaRisposta);
}

void FrmUno::mostraIndumenti(const char* name, bool visible)
{
    // Acts on every element sharing the name, whatever its index.
    array<ui::Shape>(name).forEach([visible](int, ui::Shape* s) { s->setVisible(visible); });
}

void FrmUno::SvestiBambino()
{
    for (const char* name : kVestiti)
        mostraIndumenti(name, false);
    // The cap stays visible in both outfits.
    mostraIndumenti(kCappello, true);
}

void FrmUno::VestiBambino()
{
    for (const char* name : kVestiti)
        mostraIndumenti(name, true);
    mostraIndumenti(kCappello, true);
}

// A missing label counts as no mark; only an explicit hide is tested, not the window's own
// visibility.
bool FrmUno::segnoVisibile(int index) const
{
    const ui::Label* l = label("Label9", index);
    return l && !l->isHidden();
}

bool FrmUno::qualcheSegno() const
{
    for (int k = 0; k < kCaselle; ++k)
        if (segnoVisibile(k))
            return true;
    return false;
}

// Example: question 2 wants only bit 3 (8); a mark on box 3 alone is right, box 3 plus box 0 is
// wrong, and no mark is wrong too. An unknown question is never right.
bool FrmUno::rispostaGiusta(int q) const
{
    const Domanda* d = domanda(q);
    if (!d)
        return false;
    // Every one of the nine marks counts: those of the right set shown, all others hidden.
    for (int k = 0; k < kCaselle; ++k)
        if (segnoVisibile(k) != bool(d->giuste & (1u << k)))
            return false;
    return true;
}

// A check is refused while Controllato is SI; a mark click or cambia sets it back to NO.
void FrmUno::ControllaUno()
{
    state::QuizState& q = state::quiz();
    if (q.Controllato == state::SI) {
        setStatus(activities::kGiaFatta);
        return;
    }
    const int problema = m_problemi.ProblemaCorrente;
    if (problema == 0) {
        setStatus(activities::kNonCeProblema);
    } else if (const Domanda* d = domanda(problema)) {
        // With no mark the child is warned and Controllato stays as it was, so the check may be
        // tried again at once.
        if (!qualcheSegno()) {
            ui::showMessage(this, activities::kNonHaiMesso, ui::MsgIcon::Exclamation);
            return;
        }
        if (rispostaGiusta(problema)) {
            activities::verdettoGiusto(*this, QString::fromUtf8(d->verdetto));
            // A right answer is recorded so NuovoProblemaUno no longer draws this question.
            m_problemi.segnaFatto(problema);
        } else {
            activities::verdettoSbagliato(*this);
        }
    } else {
        // ProblemaCorrente is nonzero but names no question.
        setStatus(activities::kSenzaRisultato);
    }
    // Every completed check, right, wrong or without a question, blocks the next one until
    // something changes.
    q.Controllato = state::SI;
}

void FrmUno::casoNonContemplato()
{
    ui::showMessage(this, QStringLiteral("Caso non contemplato frmuno !"), ui::MsgIcon::Exclamation);
}

// Shows the mark of box `index`; valid or not, the click clears Controllato so the next
// "Controlla" judges again.
void FrmUno::Label3_Click(int index)
{
    if (indiceValido(index))
        label("Label9", index)->show();
    else
        casoNonContemplato();
    state::quiz().Controllato = state::NO;
}

// Hides the mark of box `index`, with the same guard and the same clearing of Controllato as a box
// click.
void FrmUno::Label9_Click(int index)
{
    if (indiceValido(index))
        label("Label9", index)->hide();
    else
        casoNonContemplato();
    state::quiz().Controllato = state::NO;
}

// The verdict is announced after ControllaUno has written it.
void FrmUno::AniPushButton1_Click()
{
    ControllaUno();
    activities::annunciaVerdetto(*this);
}

// Clears Controllato first, so the new question can be checked.
void FrmUno::AniPushButton2_Click()
{
    state::quiz().Controllato = state::NO;
    NuovoProblemaUno();
    // The new question, or the end of the set.
    const int p = m_problemi.ProblemaCorrente;
    // At the end of the set, or with no valid question, the status line is read; otherwise p is 1
    // or 2 and its label index p - 1 exists.
    const bool fine = m_problemi.tuttiFatti() || !domanda(p);
    announce(fine ? label("Label4")->caption() : label("LBLProblema", p - 1)->caption());
    readQuestion();
}

// The first visible question label is read with its lines split for the reader; with none visible
// the status line is read instead.
std::vector<ui::Spoken> FrmUno::spokenQuestion() const
{
    for (int k = 0; k < kNumeroDomande; ++k)
        if (ui::Label* domanda = label("LBLProblema", k); domanda && !domanda->isHidden())
            return {{ui::Reader::spokenLines(domanda->caption()), domanda}};
    return {activities::statoDaLeggere(*this)};
}

void FrmUno::AniPushButton3_Click()
{
    activities::mostraAiuto(*this);
}

void FrmUno::AniPushButton5_Click()
{
    // The reset works on the same question record that NuovoProblemaUno draws from.
    activities::azzeraConteggio(*this, m_problemi);
    announce(label("Label4")->caption());
}

// The window has no parent; its constructor has already run load.
ui::Form* createFrmUno()
{
    return new FrmUno();
}

} // namespace nimbra::inviaggio
