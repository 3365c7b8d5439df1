#pragma once
#include "ui/anibutton.h"
#include "ui/controlarray.h"
#include "ui/elements.h"

#include "ui/reader.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <span>
#include <vector>

namespace nimbra::ui {

// One row of a window's control table. Positions are in twips; for a line, left/top is
// its start and width/height its end point. Rows are built in table order, so a later
// row lies over an earlier one.
enum class Kind { Label, Shape, Picture, PictureBox, Line };

struct ElementSpec {
    Kind kind = Kind::Label;
    const char* name = "";
    int index = -1;  // -1: not an element of a control array
    int left = 0, top = 0, width = 0, height = 0;
    const char* text = nullptr;  // caption of a label, resource path of a picture
    double points = 0;
    bool bold = false, italic = false;
    QRgb colour = 0xff000000;  // text, line, or fill colour
    bool border = false;       // single border of a label or picture
    bool visible = true;
    ShapeKind shape = ShapeKind::Rectangle;
    Fill fill = Fill::Solid;
    int lineWidth = 3;         // pixels: a shape's border, a line's width
    bool stretch = false;      // picture stretched to its box
    int inset = 0;             // pixels between the box's corner and a natural-size picture
    const char* description = nullptr;  // what a picture shows, for screen readers
    Indicator indicator = Indicator::None;
};

// A row marked as the window's status line, or as one of its counters.
constexpr ElementSpec asStatusLine(ElementSpec row)
{
    row.indicator = Indicator::StatusLine;
    return row;
}
constexpr ElementSpec asCounter(ElementSpec row)
{
    row.indicator = Indicator::Counter;
    return row;
}

struct ButtonSpec {
    const char* name = "";
    int index = -1;
    int left = 0, top = 0, width = 0, height = 0;
    const char* caption = "";
    double points = 12;
    bool bold = false;
    QRgb captionColour = 0;  // 0: the system's button-text colour
    const char* frame1 = "";
    const char* frame2 = "";
    int tabOrder = 0;
    bool visible = true;
    bool checkable = false;  // a switch that stays on or off
    bool speech = false;     // a control of the voice: greyed while no voice is found
};

// A paper line painted behind every control, in twips.
struct PaperLine {
    int x1, y1, x2, y2;
    QRgb colour;
    int width;
};

// A fixed-size window whose client area is given in twips, with its paper and its
// controls built from tables.
class Form : public QWidget {
    Q_OBJECT
public:
    Form(const char* name, const QString& caption, int clientWidthTwips, int clientHeightTwips,
         QWidget* parent = nullptr);
    ~Form() override;

    void setPaper(std::vector<PaperLine> lines);
    const std::vector<PaperLine>& paper() const { return m_paper; }
    // The squared paper of an exercise book: 30 vertical and 29 horizontal lines, 360 twips apart.
    static std::vector<PaperLine> squaredPaper();

    void build(std::span<const ElementSpec> rows);
    void buildButtons(std::span<const ButtonSpec> rows);

    // Centres the whole window (frame included) on its screen, then moves it as little as
    // needed to lie wholly inside the screen's work area (clear of panels and taskbars);
    // where it is larger than that, its top-left corner stays in view. Before the window is
    // first shown Qt does not know its frame: expectedFrame is the one the window system is
    // expected to add then (none unless the start-up measured it).
    void centreOnScreen(QMargins expectedFrame = {});
    // The part of a screen that every monitor showing it displays: the screen, less what
    // mirrored monitors starting at its corner do not show.
    static QRect shownArea(const QScreen* screen);
    // The work area within that (the shown area itself when the desktop's work area misses it).
    static QRect workArea(const QScreen* screen);
    // Where a window of the given outer size opens: centred on the shown area, then moved as
    // little as needed into the work area and, above all, into the shown area; where it is
    // larger, its top-left corner stays in view.
    static QPoint placement(QSize outer, QRect shown, QRect work);

    // A control by its full name ("Label9(3)"): an element or a button.
    QObject* control(const QString& name) const { return m_controls.value(name); }
    // The topmost shown element under a point that takes the mouse; nothing when a child
    // widget (a button) lies on top there or only paper and pictures are there.
    Element* elementAt(QPoint point) const;
    // Every element, in drawing order.
    const std::vector<Element*>& elements() const { return m_elements; }
    Label* label(const char* name, int index = -1) const;
    Shape* shape(const char* name, int index = -1) const;
    Picture* picture(const char* name, int index = -1) const;
    AniButton* button(const char* name, int index = -1) const;
    Line* line(const char* name, int index = -1) const;
    // The label the window marked as its status line; nullptr for a window without one.
    Label* statusLine() const;

    // The controls a child uses besides the buttons (answer boxes, cards, pot places), in
    // reading order: Tab goes through the shown buttons in their order, then through these.
    void setKeyboardOrder(std::vector<Element*> order);
    const std::vector<Element*>& keyboardOrder() const { return m_keyboard; }
    // The control of the keyboard order that has the focus; only while the form has it.
    Element* focusElement() const;
    // The control of the keyboard order the window gives the focus to: the focused one while
    // the window is active, the one it comes back to while another window is in front.
    Element* windowFocusElement() const;
    // Gives the keyboard focus to a control of the keyboard order.
    void setFocusElement(Element* element, Qt::FocusReason reason = Qt::OtherFocusReason);
    // The part of the form that the focus mark and the chosen mark of a control cover.
    QRect markArea(const Element* element) const;

    // Tells screen readers a piece of news at once (a verdict, a new question): they speak
    // it although the focus is elsewhere.
    void announce(const QString& text);
    QObject* announcement() const { return m_announcement; }

    // Reading aloud. The question of the moment, and the choices a child picks from, each
    // piece with the control that shows it; a window without a question has none.
    virtual std::vector<Spoken> spokenQuestion() const { return {}; }
    // By default the shown controls of the keyboard order.
    virtual std::vector<Spoken> spokenChoices() const;
    // Reads the question, while the switch is on (the window opens, "cambia").
    void readQuestion();
    // "Ascolta": the question, then the choices in order, whatever the switch says.
    void listen();
    // The part of the form the reading mark of an element covers.
    QRect readingMarkArea(const Element* element) const;

    template <class T>
    ControlArray<T> array(const char* name) const
    {
        ControlArray<T> result;
        const auto it = m_arrays.find(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
        if (it != m_arrays.end())
            for (const auto& [index, object] : *it)
                if (auto* c = qobject_cast<T*>(object))
                    result.add(index, c);
        return result;
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class Element;
    void registerControl(const char* name, int index, QObject* control);
    QObject* find(const char* name, int index) const;
    void elementVisibilityChanged(Element* element);
    Element* takePress(QMouseEvent* event);
    void updateCursor(const Element* under);
    // The element that takes a drop at a point, and the payload it takes; nothing for a refusal.
    std::pair<Element*, std::optional<QByteArray>> dropTarget(QPoint point, const QMimeData* data) const;

    void paintPaper(QPainter& painter) const;
    void paintMarks(QPainter& painter, const Element* element) const;
    void paintReadingMark(QPainter& painter, const Element* element) const;
    void readingMarkMoved(QObject* previous, QObject* now);
    void showVoiceState();
    // The pointer comes to rest on a choice: after a moment it counts as pointing at it.
    void restOn(Element* element);
    // Buttons and controls in keyboard order, shown ones only.
    std::vector<QObject*> focusChain() const;
    std::vector<Element*> shownControls() const;
    // The shown button or control that follows `from` round the order; nothing if none shows.
    QObject* nextInOrder(const QObject* from) const;
    void moveFocus(QObject* target, Qt::FocusReason reason);
    void reportFocus(Element* element) const;

    std::vector<PaperLine> m_paper;
    std::vector<Element*> m_elements;
    QHash<QString, QObject*> m_controls;
    QHash<QByteArray, std::map<int, QObject*>> m_arrays;
    // The element that took the last press: it receives the moves and the release.
    QPointer<Element> m_grabber;
    std::vector<AniButton*> m_buttonOrder;
    std::vector<Element*> m_keyboard;
    QPointer<Element> m_focus;
    QObject* m_announcement = nullptr;
    QTimer m_rest;
    QPointer<Element> m_resting;
    std::vector<AniButton*> m_speechButtons;
};

} // namespace nimbra::ui
