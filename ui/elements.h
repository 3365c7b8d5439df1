#pragma once
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QMimeData;
class QDropEvent;

namespace nimbra::ui {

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
    // Accepts or refuses a drag event (enter, move or drop) and returns the payload it takes.
    std::optional<QByteArray> take(const QWidget* self, QDropEvent* event) const;

private:
    QString m_type;
};

// A transparent, left-aligned, word-wrapped label with an optional single border.
// The caption is kept exactly as the program set it; lone CRs are shown as line breaks.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    void setBorder(bool border);
    void setDropType(const QString& mimeType);
    // The font the table asks for; the label shrinks it only when a single word would not
    // fit its width (a fallback font can be wider than the intended one).
    void setNominalFont(const QFont& font);

signals:
    void clicked();
    void doubleClicked();
    void dropped(const QByteArray& payload);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void fitWords();

    QString m_caption;
    QColor m_colour;
    QFont m_nominal;
    QString m_nominalKey;
    mutable QString m_paintKey;
    bool m_border = false;
    bool m_pressed = false;
    bool m_swallowRelease = false;
    DropFilter m_drop;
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
class Shape : public QWidget {
    Q_OBJECT
public:
    Shape(QWidget* parent, ShapeKind kind, Fill fill, const QColor& colour, int borderWidth);
    ShapeKind kind() const { return m_kind; }
    Fill fill() const { return m_fill; }
    QColor colour() const { return m_colour; }
    int borderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintShape(QPaintDevice& device) const;

    QString m_paintKey;
    ShapeKind m_kind;
    Fill m_fill;
    QColor m_colour;
    int m_borderWidth;
};

// A straight line between two points given in the parent's coordinates; no mouse input.
class Line : public QWidget {
    Q_OBJECT
public:
    Line(QWidget* parent, QPoint from, QPoint to, const QColor& colour, int width);
    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_from, m_to;
    QColor m_colour;
    int m_width;
};

// An SVG picture drawn from vectors at the screen's device pixel ratio, at its natural
// size (from an inset) or stretched to the box, with an optional single border.
// A plain picture takes no mouse input; a picture box (setInteractive) reports presses
// and moves, and either kind can be a drop target.
class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent);

    void setPicture(const QString& resource);
    QString picture() const { return m_resource; }
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }
    void setBorder(bool border);
    void setInset(int pixels);
    void setBackground(const QColor& colour);
    void setDescription(const QString& description);
    void setInteractive(bool interactive);
    void setDropType(const QString& mimeType);

signals:
    void pressed(Qt::MouseButton button);
    void moved();
    void dropped(const QByteArray& payload);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateMouseTransparency();

    QString m_resource;
    bool m_stretch = false;
    bool m_border = false;
    bool m_interactive = false;
    int m_inset = 0;
    QColor m_background;
    DropFilter m_drop;
};

} // namespace nimbra::ui
