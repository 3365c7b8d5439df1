#pragma once
#include "app/activitywindows.h"
#include "ui/form.h"

#include <QIcon>
#include <QTimer>

#include <cstdint>

namespace nimbra::app {

// The main menu: a ruled exercise-book page with the title, the credits and a staircase of
// buttons that open the activities. It stays open for the whole run.
class FrmMenu : public ui::Form {
    Q_OBJECT
public:
    explicit FrmMenu(ActivityWindows& activities);

    // Start-up: centre on the screen, with the frame the window system is expected to add,
    // and show. (The second-instance check runs before.)
    void load(QMargins expectedFrame = {});

    // Steps the window icon to the next thermometer frame; called by Timer3 every 100 ms.
    void AnimaIcona();
    int16_t fotogrammaIcona() const { return m_fotogrammaIcona; }

    // The click handler of the menu buttons.
    void AniPushButton1_Click(int index);

    QTimer* timer3() { return &m_timer3; }
    ActivityWindows& activities() { return m_activities; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Rules the paper to the edges of a window of this size, once per size.
    void ruleFor(QSize size);

    ActivityWindows& m_activities;
    QTimer m_timer3;
    QSize m_ruledSize;  // the window size the paper was last ruled for
    // The eight pictures of the animation, ready to hand to the window system.
    QIcon m_icone[8];
    int16_t m_fotogrammaIcona = 0;
    bool m_ending = false;
};

} // namespace nimbra::app
