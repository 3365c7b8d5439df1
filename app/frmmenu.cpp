#include "app/frmmenu.h"

#include "app/platform.h"
#include "ui/messages.h"
#include "ui/svgcache.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <vector>

namespace nimbra::app {

namespace {

using ui::ElementSpec;
using ui::Kind;

constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);

// Icon store: eight thermometer frames, four times over, outside the client area.
constexpr std::array<const char*, 8> kIconFrames = {
    ":/assets/icon_frame0.svg", ":/assets/icon_frame1.svg", ":/assets/icon_frame2.svg", ":/assets/icon_frame3.svg",
    ":/assets/icon_frame4.svg", ":/assets/icon_frame5.svg", ":/assets/icon_frame6.svg", ":/assets/icon_frame7.svg",
};

constexpr ElementSpec kPage[] = {
    {.kind = Kind::Label, .name = "Label2", .index = 7, .left = 960, .top = 4560, .width = 3495, .height = 1335,
     .text = "Grazie di cuore ai bambini e alle bambine che ci hanno aiutato a fare i disegni!",
     .points = 11.25, .bold = true, .colour = kRed},
    {.kind = Kind::Label, .name = "Label2", .index = 6, .left = 720, .top = 6120, .width = 4695, .height = 1215,
     .text = "Nimbra è software libero: puoi ridistribuirlo e modificarlo secondo i termini della GNU General "
             "Public License, versione 3 o successiva. Non c'è alcuna garanzia.",
     .points = 9.75, .colour = kBlue},
    {.kind = Kind::Label, .name = "Label2", .index = 2, .left = 720, .top = 720, .width = 3135, .height = 255,
     .text = "in collaborazione con la maestra", .points = 9.75, .colour = kBlue},
    {.kind = Kind::Label, .name = "Label2", .index = 4, .left = 720, .top = 1080, .width = 1335, .height = 255,
     .text = "di classe", .points = 9.75, .bold = true, .colour = kBlue},
    {.kind = Kind::Label, .name = "Label2", .index = 0, .left = 720, .top = 0, .width = 2655, .height = 375,
     .text = "Software sviluppato da:", .points = 11.25, .colour = kBlue},
    {.kind = Kind::Label, .name = "Label2", .index = 1, .left = 720, .top = 360, .width = 2655, .height = 255,
     .text = "la squadra di Nimbra", .points = 9.75, .bold = true, .colour = kBlue},
    {.kind = Kind::Label, .name = "Label2", .index = 5, .left = 720, .top = 3960, .width = 2655, .height = 375,
     .text = "Versione 2002.1.1", .points = 11.25, .bold = true, .colour = kRed},
    {.kind = Kind::Label, .name = "Label1", .left = 1560, .top = 1920, .width = 4815, .height = 1695,
     .text = "NIMBRA", .points = 72, .italic = true, .colour = kBlue},
    {.kind = Kind::Line, .name = "Line1", .left = 600, .top = 0, .width = 600, .height = 7680,
     .colour = qRgb(255, 128, 128), .lineWidth = 3},
    {.kind = Kind::Picture, .name = "Image1", .left = 6600, .top = 1560, .width = 2025, .height = 1845,
     .text = ":/assets/pencil.svg", .inset = 2, .description = "una matita colorata"},
};

// The staircase of the menu's buttons, AniPushButton1(0) … (6): where each step stands and how
// wide it is. A step that no activity claims keeps a hidden placeholder named after the window
// it was meant to open; the activities say which step they take and what their button reads.
struct MenuStep {
    int left, top, width;
    const char* placeholder;
};

constexpr MenuStep kSteps[] = {
    {7680, 2880, 3015, "FrmUno"},     {7440, 3480, 3015, "FrmDue"},   {7200, 4080, 3015, "FrmTre"},
    {7920, 4920, 1095, "FrmQuattro"}, {7680, 5520, 1575, "FrmCinque"}, {7560, 6120, 1815, "FrmSei"},
    {7680, 6720, 1575, "FrmSette"},
};

constexpr ui::ButtonSpec menuButton(int index, const char* caption, bool visible)
{
    const MenuStep& step = kSteps[size_t(index)];
    return {.name = "AniPushButton1", .index = index, .left = step.left, .top = step.top, .width = step.width,
            .height = 615, .caption = caption, .points = 9.75, .bold = true, .captionColour = kRed,
            .frame1 = ":/assets/menu_btn_1.svg", .frame2 = ":/assets/menu_btn_2.svg",
            .tabOrder = 6 - index, .visible = visible};
}

// The switch of the voice, in the free corner under the staircase; last in the Tab order.
constexpr ui::ButtonSpec kLeggi = {
    .name = "ChkLeggi", .left = 6960, .top = 6600, .width = 3495, .height = 615, .caption = "Leggi ad alta voce",
    .points = 9.75, .bold = true, .captionColour = qRgb(0, 0, 128), .frame1 = ":/assets/speaker_off.svg",
    .frame2 = ":/assets/speaker_on.svg", .tabOrder = 7, .checkable = true, .speech = true};

// Every step of the staircase, with the button of the activity that claims it, then the switch.
std::vector<ui::ButtonSpec> menuButtons(const ActivityWindows& activities)
{
    std::vector<ui::ButtonSpec> buttons;
    for (int slot = 0; slot < int(std::size(kSteps)); ++slot) {
        const int a = activities.atMenuSlot(slot);
        buttons.push_back(a < 0 ? menuButton(slot, kSteps[size_t(slot)].placeholder, false)
                                : menuButton(slot, activities.info(a).menu.caption, true));
    }
    for (int a = 0; a < activities.count(); ++a) {
        const int slot = activities.info(a).menu.slot;
        if (slot < 0 || slot >= int(std::size(kSteps)))
            qWarning("the activity %s asks for menu button %d, which the menu does not have", activities.info(a).name,
                     slot);
    }
    buttons.push_back(kLeggi);
    return buttons;
}

// Line2(79) … Line2(59): the ruled lines of the page, 360 twips apart. A window larger than
// the page (a browser's canvas is the whole viewport) is ruled on to its edges, as the rest of
// the exercise book would be, with the margin line (Line1, which ends at 7680) carried down to
// its bottom; the fixed-size window of a desktop gets exactly the table's lines.
std::vector<ui::PaperLine> ruledPaper(QSize window = {})
{
    const int right = std::max(11160, ui::twips(window.width()));
    const int bottom = std::max(7560, ui::twips(window.height()));
    std::vector<ui::PaperLine> lines;
    for (int y = 360; y <= bottom; y += 360)
        lines.push_back({0, y, right, y, qRgb(128, 128, 255), 2});
    if (bottom > 7680)
        lines.push_back({600, 7680, 600, bottom, qRgb(255, 128, 128), 3});
    return lines;
}

} // namespace

FrmMenu::FrmMenu(ActivityWindows& activities)
    : ui::Form("FrmMenu", QStringLiteral("NIMBRA"), 10725, 7470), m_activities(activities)
{
    setPaper(ruledPaper());
    build(kPage);

    // The icon store: pictures that are never drawn on the page.
    std::vector<ElementSpec> store;
    for (int index = 0; index < 32; ++index)
        store.push_back({.kind = Kind::Picture, .name = "Image2", .index = index,
                         .left = 11160 + 600 * (index / 8), .top = 360 + 600 * (index % 8), .width = 480,
                         .height = 480, .text = kIconFrames[size_t(index % 8)], .visible = false});
    build(store);

    buildButtons(menuButtons(activities));
    array<ui::AniButton>("AniPushButton1").connectEach(this, &QAbstractButton::clicked,
                                                       [this](int index) { AniPushButton1_Click(index); });

    // "Leggi ad alta voce": the child's click turns the voice on or off, and the voice says so
    // by reading the switch's words; a start with --leggi finds it on already.
    ui::AniButton* leggi = button("ChkLeggi");
    leggi->setChecked(ui::reader().isOn());
    connect(leggi, &QAbstractButton::clicked, this, [this, leggi](bool on) {
        ui::reader().setOn(on);
        ui::reader().read(this, ui::Reader::spokenText(leggi), leggi);
    });
    connect(&ui::reader(), &ui::Reader::switched, leggi, &QAbstractButton::setChecked);

    if (menuIconShown())
        setWindowIcon(ui::svgIcon(QString::fromLatin1(kIconFrames[0])));

    m_timer3.setInterval(100);
    connect(&m_timer3, &QTimer::timeout, this, &FrmMenu::AnimaIcona);
    m_timer3.start();
}

void FrmMenu::ruleFor(QSize size)
{
    if (size == m_ruledSize)
        return;
    m_ruledSize = size;
    setPaper(ruledPaper(size));
}

void FrmMenu::resizeEvent(QResizeEvent* event)
{
    ruleFor(event->size());
    ui::Form::resizeEvent(event);
}

void FrmMenu::paintEvent(QPaintEvent* event)
{
    // A page turned in the browser changes the program's scale with its size, and the window
    // can come out of that at its new size without a resize event: the ruling follows the size
    // the window is painted at, or the page's new part would stay bare.
    ruleFor(size());
    ui::Form::paintEvent(event);
}

void FrmMenu::load(QMargins expectedFrame)
{
    centreOnScreen(expectedFrame);
    show();
}

void FrmMenu::AnimaIcona()
{
    m_fotogrammaIcona += 1;
    if (m_fotogrammaIcona == 32)
        m_fotogrammaIcona = 0;
    if (!menuIconShown())
        return;
    // Frame k of the store shows picture k mod 8; each picture is made when first shown,
    // so the start-up does not wait for the whole animation.
    QIcon& icona = m_icone[m_fotogrammaIcona % 8];
    if (icona.isNull())
        if (ui::Picture* frame = picture("Image2", m_fotogrammaIcona))
            icona = ui::svgIcon(frame->picture(), {32});
    setWindowIcon(icona);
}

void FrmMenu::AniPushButton1_Click(int index)
{
    const int activity = m_activities.atMenuSlot(index);
    if (activity < 0) {
        ui::showMessage(this, QStringLiteral("caso non contemplato"), ui::MsgIcon::Information);
        return;
    }
    m_activities.open(activity);
}

void FrmMenu::closeEvent(QCloseEvent* event)
{
    if (m_ending) {
        event->accept();
        return;
    }
    event->ignore();
    const ui::MsgAnswer answer = ui::messages().show(
        this, {QStringLiteral("Vuoi veramente uscire ?"), ui::MsgIcon::Question, ui::MsgButtons::YesNo,
               QStringLiteral("Uscita")});
    if (answer == ui::MsgAnswer::Yes) {
        // End at once: every window closes without further questions.
        m_ending = true;
        m_timer3.stop();
        m_activities.closeAll();
        QCoreApplication::exit(0);
        return;
    }
    ui::showMessage(this, QStringLiteral("continuo"), ui::MsgIcon::Information);
}

} // namespace nimbra::app
