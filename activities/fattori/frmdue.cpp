/*
 * Runs the "Fattori climatici" quiz: constant tables lay out the screen and buttons, the
 * constructor builds them and wires every click, and Form_Load starts a fresh seven-problem set in
 * this window's own m_problemi. NuovoProblemaDue draws a factor not yet answered right, shows its
 * name and copies its stored picture into the oval. A click on an effect box sets the single red
 * mark, and ControllaDue judges that mark against kFattori and hands the verdict to the shared
 * helpers. The shared flag Controllato makes a second Controlla answer "Già fatta" until the mark
 * changes or "cambia" is pressed.
 */
#include "activities/fattori/frmdue.h"

#include "state/quizstate.h"
#include "state/random.h"
#include "ui/messages.h"
#include "ui/svgcache.h"

#include <array>

namespace nimbra::fattori {

namespace {

using ui::ElementSpec;
using ui::Kind;
using state::quiz;

// Sizes the effect list, the factor table and the problem set alike: problems are numbered 1 … 7,
// while boxes and factors are 0 … 6.
constexpr int kNumProblemi = 7;

// ---------------------------------------------------------------- bank and answer key

// Box Label3(k) always carries effect k.
constexpr std::array<const char*, kNumProblemi> kEffetti = {
    "Riduce le differenze di temperatura",
    "Frena l'azione dei venti",
    "Diminuisce la temperatura",
    "Aumenta la temperatura",
    "Maggiore o minore energia solare ricevuta dalla terra",
    "Rende il clima meno secco",
    "Aumenta le differenze di temperatura",
};

// Problem p shows factor p - 1 (its name LBLProblema(p - 1), its picture Image1(p - 1)).
struct Fattore {
    const char* nome;
    const char* immagine;
    const char* descrizione;  // for screen readers
    // E.g. Altitudine has 2, so box Label3(2), "Diminuisce la temperatura", is its answer; the
    // seven entries are 0 … 6 each once, so every box is the answer of exactly one factor.
    int rispostaGiusta;       // index of the right effect box
};

constexpr std::array<Fattore, kNumProblemi> kFattori = {{
    {"Altitudine", ":/assets/fattore_0.svg", "cime di montagna innevate contro il cielo azzurro", 2},
    {"Latitudine", ":/assets/fattore_1.svg", "il globo colpito da un lato da raggi di sole paralleli", 4},
    {"Vicinanza al mare", ":/assets/fattore_2.svg",
     "una spiaggia con ombrellone, sdraio, il mare e un sole con gli occhiali", 0},
    {"Distanza dal mare", ":/assets/fattore_3.svg", "i palazzi di una città di notte", 6},
    {"Direzione delle catene montuose", ":/assets/fattore_4.svg",
     "il volto del vento che soffia contro una catena di montagne", 1},
    {"Esposizione al sole", ":/assets/fattore_5.svg",
     "un grande sole con gli occhiali e raggi colorati sopra una persona che prende il sole", 3},
    {"Copertura vegetale", ":/assets/fattore_6.svg", "abeti contro il cielo azzurro", 5},
}};

// Shown when a box or mark handler gets an index outside 0 … 6.
const QString kCasoNonContemplato = QStringLiteral("Caso non contemplato frmDue !");

// ---------------------------------------------------------------- screen

constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kRed = qRgb(255, 0, 0);

constexpr ElementSpec fattore(int k, int left, int top, int width)
{
    // Hidden at start; NuovoProblemaDue shows only the name of the problem on show, taken from the
    // same table row as its answer.
    return {.kind = Kind::Label, .name = "LBLProblema", .index = k, .left = left, .top = top, .width = width,
            .height = 375, .text = kFattori[size_t(k)].nome, .points = 14.25, .visible = false};
}

constexpr ElementSpec effetto(int k, int left, int top, int width)
{
    // The caption is set again on each draw from kEffetti, so box k always means effect k.
    return {.kind = Kind::Label, .name = "Label3", .index = k, .left = left, .top = top, .width = width,
            .height = 735, .text = kEffetti[size_t(k)], .points = 14.25, .colour = kNavy, .border = true};
}

constexpr ElementSpec segno(int k, int top, int height)
{
    // Every mark has the same left edge; only top and height follow its box.
    return {.kind = Kind::Label, .name = "Label9", .index = k, .left = 9960, .top = top, .width = 615,
            .height = height, .text = "X", .points = 36, .bold = true, .colour = kRed, .visible = false};
}

// The picture store lies outside the client area and is never shown; the logic copies
// from it into imgStretch1.
constexpr ElementSpec immagine(int k)
{
    // E.g. k = 3 gives top 1920, and k = 6 gives 3720.
    return {.kind = Kind::Picture, .name = "Image1", .index = k, .left = 11520, .top = 120 + 600 * k,
            .width = 615, .height = 495, .text = kFattori[size_t(k)].immagine, .visible = false, .stretch = true,
            .description = kFattori[size_t(k)].descrizione};
}

constexpr ElementSpec contatore(const char* name, int index, int left, int top, int width, const char* text)
{
    // Titles take index -1, and the two Label7 counters are wrapped by asCounter; the verdict
    // helpers rewrite Label7(0) and Label7(1).
    return {.kind = Kind::Label, .name = name, .index = index, .left = left, .top = top, .width = width,
            .height = 495, .text = text, .points = 14.25, .bold = true, .colour = kBlue};
}

// Back to front: whatever comes later lies over what comes before.
constexpr ElementSpec kSchermo[] = {
    immagine(0), immagine(1), immagine(2), immagine(3), immagine(4), immagine(5), immagine(6),
    {.kind = Kind::Picture, .name = "Image1", .index = 99, .left = 5160, .top = 360, .width = 2025, .height = 1845,
     .text = ":/assets/pencil.svg", .inset = 2, .description = "una matita colorata"},
    {.kind = Kind::Label, .name = "Label1", .index = 0, .left = 360, .top = 120, .width = 4695, .height = 1575,
     .text = "Clicca sul fattore climatico giusto", .points = 24, .bold = true, .colour = kBlue},
    contatore("Label6", -1, 8640, 120, 1455, "Corretti"),
    contatore("Label5", -1, 8640, 480, 1215, "Errati"),
    ui::asCounter(contatore("Label7", 0, 10080, 120, 615, "0")),
    ui::asCounter(contatore("Label7", 1, 10080, 480, 615, "0")),

    // The oval hides the grid; the factor names and the picture lie on it.
    {.kind = Kind::Shape, .name = "Shape4", .index = 0, .left = 960, .top = 1800, .width = 4695, .height = 3135,
     .shape = ui::ShapeKind::Oval, .fill = ui::Fill::White, .lineWidth = 3},
    fattore(0, 1920, 2040, 1575),
    fattore(1, 1440, 2400, 1695),
    fattore(2, 1200, 2760, 2535),
    fattore(3, 1080, 3120, 2655),
    fattore(4, 1200, 3480, 4335),
    fattore(5, 1440, 3840, 2895),
    fattore(6, 1920, 4200, 2775),
    {.kind = Kind::Picture, .name = "imgStretch1", .left = 3960, .top = 2520, .width = 1020, .height = 915,
     .text = ":/assets/fattore_5.svg", .border = true, .inset = 1, .description = kFattori[5].descrizione},

    // Each mark lies over the right end of its box, so a visible mark takes the click.
    effetto(0, 7680, 1080, 2895),
    effetto(1, 7200, 1920, 3375),
    effetto(2, 6720, 2760, 3855),
    effetto(3, 6480, 3600, 4095),
    effetto(4, 6720, 4440, 3855),
    effetto(5, 6960, 5280, 3615),
    effetto(6, 7200, 6120, 3375),
    segno(0, 960, 975),
    segno(1, 1800, 855),
    segno(2, 2640, 855),
    segno(3, 3480, 855),
    segno(4, 4320, 975),
    segno(5, 5160, 855),
    segno(6, 6000, 855),

    // The faces show through the transparent status line above them.
    {.kind = Kind::Picture, .name = "Image3", .left = 5160, .top = 5400, .width = 1650, .height = 1500,
     .text = ":/assets/face_smile.svg", .visible = false, .description = "una faccina sorridente"},
    {.kind = Kind::Picture, .name = "Image4", .left = 5280, .top = 5400, .width = 1650, .height = 1500,
     .text = ":/assets/face_frown.svg", .visible = false, .description = "una faccina triste"},
    {.kind = Kind::Label, .name = "Label4", .left = 120, .top = 5520, .width = 5295, .height = 1335,
     .text = "Clicca sulla risposta giusta --->", .points = 14.25, .bold = true, .colour = kBlue,
     .indicator = ui::Indicator::StatusLine},
};

// Keyboard order is Controlla, azzera conteggio, cambia, help, Ascolta; the help button starts
// hidden until verdettoSbagliato shows it.
constexpr ui::ButtonSpec kPulsanti[] = {
    {.name = "AniPushButton5", .left = 0, .top = 6960, .width = 2415, .height = 495, .caption = "azzera conteggio",
     .captionColour = kRed, .frame1 = activities::kFrameRombo, .frame2 = activities::kFrameSorriso, .tabOrder = 2},
    {.name = "AniPushButton2", .left = 2640, .top = 6960, .width = 1335, .height = 495, .caption = "cambia",
     .captionColour = kRed, .frame1 = activities::kFrameRombo, .frame2 = activities::kFrameSorriso, .tabOrder = 3},
    {.name = "AniPushButton3", .left = 6000, .top = 6960, .width = 2775, .height = 495,
     .caption = "hai bisogno d'aiuto ?", .frame1 = activities::kFrameCroceRossa,
     .frame2 = activities::kFrameCroceVerde, .tabOrder = 4, .visible = false},
    {.name = "AniPushButton1", .left = 8880, .top = 6960, .width = 1815, .height = 495, .caption = "Controlla",
     .captionColour = kBlue, .frame1 = activities::kFrameRombo, .frame2 = activities::kFrameSorriso, .tabOrder = 1},
    activities::pulsanteAscolta(6960, 5),
};

bool indiceValido(int index)
{
    // A 0-based box index; problem numbers are checked by ProblemSet instead.
    return index >= 0 && index < kNumProblemi;
}

} // namespace

// Controls are built before any connection, and Form_Load runs last, since the load step looks up
// the help button, faces and labels by name.
FrmDue::FrmDue() : ui::Form(kActivity.name, QString::fromUtf8(kActivity.title), 10710, 7470)
{
    setPaper(ui::Form::squaredPaper());
    setWindowIcon(ui::svgIcon(QString::fromUtf8(kActivity.icon)));
    build(kSchermo);
    buildButtons(kPulsanti);

    // Mouse clicks and caselleDaTastiera's activations reach the same handlers, so keyboard and
    // mouse pick answers alike.
    array<ui::Label>("Label3").connectEach(this, &ui::Label::clicked, [this](int i) { Label3_Click(i); });
    array<ui::Label>("Label9").connectEach(this, &ui::Label::clicked, [this](int i) { Label9_Click(i); });
    // One effect among seven: a screen reader tells them as a set of choices.
    activities::caselleDaTastiera(*this, kNumProblemi, QAccessible::RadioButton, [this](int i) { Label3_Click(i); },
                                  [this](int i) { Label9_Click(i); });
    connect(button("AniPushButton1"), &QAbstractButton::clicked, this, [this] { AniPushButton1_Click(); });
    connect(button("AniPushButton2"), &QAbstractButton::clicked, this, [this] { AniPushButton2_Click(); });
    connect(button("AniPushButton3"), &QAbstractButton::clicked, this, [this] { AniPushButton3_Click(); });
    connect(button("AniPushButton5"), &QAbstractButton::clicked, this, [this] { AniPushButton5_Click(); });
    activities::collegaAscolta(*this);

    Form_Load();
}

void FrmDue::Form_Load()
{
    button("AniPushButton3")->hide();
    picture("Image3")->hide();
    picture("Image4")->hide();
    // crea must precede the draw: it gives seven open problems, so the first NuovoProblemaDue
    // finds one.
    m_problemi.crea(kNumProblemi);
    state::AzzeraStato();
    NuovoProblemaDue();
}

void FrmDue::setStatus(const QString& text)
{
    // Writes Label4 by name, the control kSchermo marks as the status line that the shared helpers
    // reach through statusLine().
    label("Label4")->setCaption(text);
}

void FrmDue::PulisciRisposteDue()
{
    // ProblemaCorrente = 0 makes a Controlla before a new draw say "Non c'è problema"; hiding
    // every mark drops the previous answer.
    m_problemi.ProblemaCorrente = 0;
    for (int k = 0; k < kNumProblemi; ++k)
        label("Label9", k)->hide();
    for (int k = 0; k < kNumProblemi; ++k)
        label("LBLProblema", k)->hide();
    picture("Image3")->hide();
    picture("Image4")->hide();
    setStatus(activities::kCliccaRisposta);
}

void FrmDue::NuovoProblemaDue()
{
    // A draw that hits a problem already answered right starts over; at least one problem is
    // still open here, so this ends.
    for (;;) {
        // With every problem done only the status changes; the last problem stays current and its
        // mark and face stay shown.
        if (m_problemi.tuttiFatti()) {
            setStatus(activities::kComplimenti);
            return;
        }
        PulisciRisposteDue();
        // Re-showing and recaptioning the boxes on each pass keeps them in step with kEffetti
        // whatever happened to them before.
        for (int k = 0; k < kNumProblemi; ++k) {
            ui::Label* box = label("Label3", k);
            box->show();
            box->setCaption(QString::fromUtf8(kEffetti[size_t(k)]));
        }
        // The draw is used as a problem number 1 … 7. E.g. with problems 1 … 6 done, a draw of 3
        // is already done, so the loop clears and draws again until 7 comes.
        m_problemi.NumeroEstratto = int16_t(state::estrai(kNumProblemi));
        if (m_problemi.fatto(m_problemi.NumeroEstratto))
            continue;

        const int p = m_problemi.NumeroEstratto;
        label("LBLProblema", p - 1)->show();
        m_problemi.ProblemaCorrente = int16_t(p);
        // The visible picture is copied from its hidden store: p = 1 copies Image1(0), with its
        // description for screen readers.
        const ui::Picture* store = picture("Image1", p - 1);
        ui::Picture* shown = picture("imgStretch1");
        shown->setPicture(store->picture());
        shown->setDescription(store->accessibleName());
        return;
    }
}

void FrmDue::ControllaDue()
{
    // A second Controlla neither scores nor judges again.
    if (quiz().Controllato == state::SI) {
        setStatus(activities::kGiaFatta);
        return;
    }

    const int problema = m_problemi.ProblemaCorrente;
    // No problem on show still counts as checked at the end.
    if (problema == 0) {
        setStatus(activities::kNonCeProblema);
    } else {
        int segnato = -1;
        // Label3_Click keeps at most one mark visible; were more shown, the last one would count.
        for (int k = 0; k < kNumProblemi; ++k)
            if (!label("Label9", k)->isHidden())
                segnato = k;
        if (segnato < 0) {
            // Returns before Controllato is set, so after placing a mark the child can check at
            // once.
            ui::showMessage(this, activities::kNonHaiMesso, ui::MsgIcon::Exclamation);
            return;
        }
        // Reachable only through problemi(), which can set ProblemaCorrente freely.
        if (problema < 1 || problema > kNumProblemi) {
            setStatus(activities::kSenzaRisultato);
        } else if (segnato == kFattori[size_t(problema - 1)].rispostaGiusta) {
            activities::verdettoGiusto(*this, activities::kEccezionale);
            m_problemi.segnaFatto(problema);
        } else {
            activities::verdettoSbagliato(*this);
        }
    }
    quiz().Controllato = state::SI;
}

void FrmDue::Label3_Click(int index)
{
    // Hiding every mark first keeps the choice single.
    for (int k = 0; k < kNumProblemi; ++k)
        label("Label9", k)->hide();
    if (indiceValido(index))
        label("Label9", index)->show();
    else
        ui::showMessage(this, kCasoNonContemplato, ui::MsgIcon::Exclamation);
    // Any change of the answer reopens it to judging.
    quiz().Controllato = state::NO;
}

void FrmDue::Label9_Click(int index)
{
    // Only that mark goes; with none left, Controlla shows kNonHaiMesso.
    if (indiceValido(index))
        label("Label9", index)->hide();
    else
        ui::showMessage(this, kCasoNonContemplato, ui::MsgIcon::Exclamation);
    quiz().Controllato = state::NO;
}

void FrmDue::AniPushButton1_Click()
{
    // The verdict must be written before it is announced; annunciaVerdetto speaks only once
    // Controllato is SI.
    ControllaDue();
    activities::annunciaVerdetto(*this);
}

void FrmDue::AniPushButton2_Click()
{
    // Reset before the draw, so the new problem can be judged.
    quiz().Controllato = state::NO;
    NuovoProblemaDue();
    // The new factor's name, or the end of the set.
    const int p = m_problemi.ProblemaCorrente;
    // p - 1 is invalid when ProblemaCorrente is 0, so the status line is announced instead of a
    // name.
    const bool fine = m_problemi.tuttiFatti() || !indiceValido(p - 1);
    announce(fine ? label("Label4")->caption() : label("LBLProblema", p - 1)->caption());
    readQuestion();
}

std::vector<ui::Spoken> FrmDue::spokenQuestion() const
{
    ui::Label* istruzione = label("Label1", 0);
    std::vector<ui::Spoken> pieces{{ui::Reader::spokenLines(istruzione->caption()), istruzione}};
    // At most one name is visible, so the first found is the factor on show; with none, as when
    // the set is finished, the status line is read instead.
    for (int k = 0; k < kNumProblemi; ++k)
        if (ui::Label* fattore = label("LBLProblema", k); !fattore->isHidden()) {
            pieces.push_back({fattore->caption(), fattore});
            return pieces;
        }
    pieces.push_back(activities::statoDaLeggere(*this));
    return pieces;
}

void FrmDue::AniPushButton3_Click()
{
    activities::mostraAiuto(*this);
}

void FrmDue::AniPushButton5_Click()
{
    // Done marks are cleared, so all seven factors can be drawn again; the problem on show stays.
    activities::azzeraConteggio(*this, m_problemi);
    announce(label("Label4")->caption());
}

ui::Form* createFrmDue()
{
    // The catalogue reaches this through kActivity.create.
    return new FrmDue();
}

} // namespace nimbra::fattori
