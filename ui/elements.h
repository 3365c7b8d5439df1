#pragma once
#include <QAccessible>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <optional>

class QMimeData;
class QMouseEvent;
class QPainter;
class QWidget;

namespace nimbra::ui {

class Form;

// What a control tells of how things stand in its window, beside its words: the status line
// (the verdict, the prompt) or a counter. Windows mark these; screen readers that present such
// parts apart (the page's status regions) learn it from the control's accessible interface.
enum class Indicator { None, StatusLine, Counter };

// Name of one control: "Label4", or "Label9(3)" for element 3 of the array Label9.
QString controlName(const char* name, int index);

// The data of a drag started by `source`: the payload under a private MIME type, tagged with
// a secret of the source's window, so only that window recognises it as its own.
QMimeData* makeDragData(const QWidget* source, const QString& mimeType, const QByteArray& payload);

// Drops are accepted only from this program's own drags of the given private type, started
// inside the same window (the data carries that window's secret); anything dragged in from
// another program or another window is ignored.
class DropFilter {
public:
    void setDropType(const QString& mimeType) { m_type = mimeType; }
    bool isDropTarget() const { return !m_type.isEmpty(); }
    // The payload of a drop this target accepts; nothing for any other drop.
    std::optional<QByteArray> payload(const QWidget* self, const QMimeData* data) const;

private:
    QString m_type;
};

// A control without a window of its own: its form paints it, hit-tests it and hands it the
// mouse and drop events that fall on it. A window holds dozens of them, and one widget
// each would make opening a window several times slower.
// Geometry is in the form's coordinates; the rest of the interface follows QWidget's names.
class Element : public QObject {
    Q_OBJECT
public:
    explicit Element(Form* form);

    Form* form() const { return m_form; }
    QWidget* window() const;

    QRect geometry() const { return m_geometry; }
    void setGeometry(const QRect& geometry);
    QRect rect() const { return QRect(QPoint(0, 0), m_geometry.size()); }
    QPoint pos() const { return m_geometry.topLeft(); }
    QSize size() const { return m_geometry.size(); }
    int x() const { return m_geometry.x(); }
    int y() const { return m_geometry.y(); }
    int width() const { return m_geometry.width(); }
    int height() const { return m_geometry.height(); }
    // A point of this control in the coordinates of `widget` (its form or an ancestor).
    QPoint mapTo(const QWidget* widget, QPoint point) const;

    bool isHidden() const { return !m_visible; }
    // Shown, and its window is on screen.
    bool isVisible() const;
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    // What the control looks like now, at the screen's pixel density.
    QPixmap grab() const;

    QString accessibleName() const { return m_accessibleName; }
    void setAccessibleName(const QString& name);
    QString accessibleDescription() const { return m_accessibleDescription; }
    void setAccessibleDescription(const QString& description);
    // The role a screen reader announces: the control's own, unless a window gives it one
    // that says what the control is for there (a check box, a choice among several).
    QAccessible::Role accessibleRole() const { return m_role.value_or(defaultRole()); }
    void setAccessibleRole(QAccessible::Role role) { m_role = role; }
    Indicator indicator() const { return m_indicator; }
    void setIndicator(Indicator indicator) { m_indicator = indicator; }
    virtual QString accessibleText() const { return m_accessibleName; }

    // Keyboard, switch and screen-reader use. A control a window lists in its keyboard
    // order takes the focus, which the form draws around it; its one action (none while
    // it has no name) is what Space, Enter and a screen reader's "do action" trigger.
    void setAction(const QString& name, const QString& localizedName = QString());
    QString action() const { return m_action; }
    QString localizedAction() const { return m_localizedAction.isEmpty() ? m_action : m_localizedAction; }
    // Emits activated() when the control and its window are shown and it has an action.
    void trigger();
    bool isFocusable() const { return m_focusable; }
    bool hasFocus() const;

    // A box whose state another control shows (its mark): checked while the mark is shown.
    void setCheckMark(Element* mark);
    std::optional<bool> checked() const;
    // Chosen for a later use (a card picked to go into the pot); the form draws it so.
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isSelectable() const { return m_selectable; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    const std::optional<QCursor>& cursor() const { return m_cursor; }
    void setCursor(const QCursor& cursor);

    void setDropType(const QString& mimeType);
    bool acceptDrops() const { return m_drop.isDropTarget(); }
    std::optional<QByteArray> dropPayload(const QMimeData* data) const;

    // Whether the mouse stops here; a control that does not lets clicks through to what lies below.
    virtual bool takesMouse() const { return acceptDrops(); }
    virtual bool contains(QPoint formPoint) const { return m_geometry.contains(formPoint); }
    // The part of the form this control paints on.
    virtual QRect paintArea() const { return m_geometry; }
    // Paints the control; the painter works in the form's coordinates.
    virtual void paint(QPainter& painter) const = 0;
    // Repaints the control's part of the window.
    void update();

    // Called after the box has moved or changed size.
    virtual void geometryChanged() {}

    // Input handed over by the form; positions in the form's coordinates.
    virtual void mousePress(QMouseEvent*) {}
    virtual void mouseRelease(QMouseEvent*, bool /*inside*/) {}
    virtual void mouseDoubleClick(QMouseEvent*) {}
    virtual void mouseMove(QMouseEvent*) {}

signals:
    void dropped(const QByteArray& payload);
    // Space or Enter while focused, or a screen reader's action.
    void activated();

protected:
    virtual QAccessible::Role defaultRole() const { return QAccessible::Graphic; }
    // For a screen reader: the accessible name has changed.
    void announceNameChange();

private:
    friend class Form;
    void announceState(QAccessible::State changed);

    Form* m_form;
    QRect m_geometry;
    bool m_visible = true;
    bool m_focusable = false;
    bool m_selectable = false;
    bool m_selected = false;
    QString m_accessibleName;
    QString m_accessibleDescription;
    std::optional<QAccessible::Role> m_role;
    Indicator m_indicator = Indicator::None;
    QString m_action, m_localizedAction;
    Element* m_mark = nullptr;    // the mark that shows this box checked
    Element* m_markOf = nullptr;  // the box this control is the mark of
    std::optional<QCursor> m_cursor;
    DropFilter m_drop;
};

// A transparent, left-aligned, word-wrapped label with an optional single border.
// The caption is kept exactly as the program set it; lone CRs are shown as line breaks.
class Label : public Element {
    Q_OBJECT
public:
    explicit Label(Form* form);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    // The text as shown (line breaks for lone CRs).
    QString text() const { return m_shown; }
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    void setBorder(bool border);
    // The font the table asks for; the label shrinks it only when a single word would not
    // fit its width (a fallback font can be wider than the intended one).
    void setNominalFont(const QFont& font);
    // The font as drawn: fitted when first needed, so building a window measures no text.
    QFont font() const
    {
        ensureFitted();
        return m_font;
    }

    // The part of the form the caption's words cover (the box, for an empty caption).
    QRect wordsArea() const;

    // The caption as shown; after the label's own name, where a window gives it one.
    QString accessibleText() const override;
    bool takesMouse() const override { return true; }
    void paint(QPainter& painter) const override;
    void mousePress(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event, bool inside) override;
    void mouseDoubleClick(QMouseEvent* event) override;

signals:
    void clicked();
    void doubleClicked();

protected:
    QAccessible::Role defaultRole() const override { return QAccessible::StaticText; }

private:
    void ensureFitted() const
    {
        if (!m_fitted)
            fitWords();
    }
    void fitWords() const;
    QRect textArea() const;
    void geometryChanged() override { m_fitted = false; }

    QString m_caption;
    QString m_shown;
    QColor m_colour = Qt::black;
    QFont m_nominal;
    mutable QFont m_font;
    int m_nominalId = 0;
    mutable int m_fontId = 0;
    mutable bool m_fitted = false;
    bool m_border = false;
    bool m_pressed = false;
    bool m_swallowRelease = false;
};

enum class ShapeKind { Rectangle, Oval, Circle, RoundedRectangle };
enum class Fill {
    Solid,       // filled with the colour
    Opaque,      // opaque inside of the colour, no pattern
    White,       // opaque inside of the window-background colour
    CrossHatch,  // diagonal cross of the colour on an opaque window-background ground
    Vertical,    // vertical lines of the colour on the same ground
    Horizontal,  // horizontal lines of the colour on the same ground
};

// A drawn shape; it never takes mouse input.
class Shape : public Element {
    Q_OBJECT
public:
    Shape(Form* form, ShapeKind kind, Fill fill, const QColor& colour, int borderWidth);
    ShapeKind kind() const { return m_kind; }
    Fill fill() const { return m_fill; }
    QColor colour() const { return m_colour; }
    int borderWidth() const { return m_borderWidth; }

    void paint(QPainter& painter) const override;

private:
    void paintShape(QPaintDevice& device) const;

    ShapeKind m_kind;
    Fill m_fill;
    QColor m_colour;
    int m_borderWidth;
};

// A straight line between two points of the form; no mouse input.
class Line : public Element {
    Q_OBJECT
public:
    Line(Form* form, QPoint from, QPoint to, const QColor& colour, int width);
    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }

    bool contains(QPoint) const override { return false; }
    void paint(QPainter& painter) const override;

private:
    QPoint m_from, m_to;
    QColor m_colour;
    int m_width;
};

// An SVG picture drawn from vectors at the screen's device pixel ratio, at its natural
// size (from an inset) or stretched to the box, with an optional single border.
// A plain picture takes no mouse input; a picture box (setInteractive) reports presses
// and moves, and either kind can be a drop target, which also hears presses.
class Picture : public Element {
    Q_OBJECT
public:
    explicit Picture(Form* form);

    void setPicture(const QString& resource);
    QString picture() const { return m_resource; }
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }
    void setBorder(bool border);
    void setInset(int pixels);
    void setBackground(const QColor& colour);
    void setDescription(const QString& description);
    void setInteractive(bool interactive);
    bool isInteractive() const { return m_interactive; }

    bool takesMouse() const override { return m_interactive || acceptDrops(); }
    void paint(QPainter& painter) const override;
    void mousePress(QMouseEvent* event) override;
    void mouseMove(QMouseEvent* event) override;

signals:
    void pressed(Qt::MouseButton button);
    void moved();

private:
    QString m_resource;
    bool m_stretch = false;
    bool m_border = false;
    bool m_interactive = false;
    int m_inset = 0;
    QColor m_background;
};

} // namespace nimbra::ui
