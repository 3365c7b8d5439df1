#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QString>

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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintFace(QPainter& painter) const;

    QString m_frames[2];
    QColor m_caption;
    QColor m_face;
    bool m_hover = false;
};

} // namespace nimbra::ui
