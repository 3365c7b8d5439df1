#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QTimer>

class QPainter;

namespace nimbra::ui {

// The animated push button: a raised face with a caption and a two-frame picture.
// The second frame shows while the pointer is over the button or it is held down.
// It takes the keyboard focus (with a visible focus mark); Space and Enter click it.
class AniButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AniButton(QWidget* parent);

    void setFrames(const QString& first, const QString& second);
    QString frame(int i) const { return i == 0 ? m_frames[0] : m_frames[1]; }
    // 0 or 1: the frame on show now.
    int currentFrame() const;
    void setCaptionColour(const QColor& colour);
    QColor captionColour() const;
    void setFaceColour(const QColor& colour);

    // A switch (setCheckable): the second frame shows while it is on, and it stays pressed in.
    // Without a voice the switch and "Ascolta" are drawn greyed, with a word of why.
    void setUnavailable(bool unavailable, const QString& why);
    bool isUnavailable() const { return m_unavailable; }
    // The reading mark: this button's words are being heard.
    void setReadingMark(bool shown);
    bool hasReadingMark() const { return m_readingMark; }

    // How long the pointer rests on a button before it counts as pointing at it.
    static constexpr int kRestMs = 500;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    // The child points at the button: the pointer rests on it, a finger touches it, or the
    // keyboard brings the focus to it.
    void pointed();

private:
    void paintFace(QPainter& painter) const;

    QString m_frames[2];
    QColor m_caption;
    QColor m_face;
    bool m_hover = false;
    bool m_unavailable = false;
    bool m_readingMark = false;
    QTimer m_rest;
};

} // namespace nimbra::ui
