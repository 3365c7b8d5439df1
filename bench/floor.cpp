// A minimal Qt 6 Widgets program: one fixed 715 x 498 window with one label.
// With --animate-icon it also changes its window icon every 100 ms among eight pictures,
// the least any program with the menu's animated icon must do while it waits.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("FLOOR"));
    window.setFixedSize(715, 498);
    QLabel label(QStringLiteral("floor"), &window);
    label.move(20, 20);

    QIcon icons[8];
    int frame = 0;
    QTimer timer;
    if (app.arguments().contains(QStringLiteral("--animate-icon"))) {
        for (int i = 0; i < 8; ++i) {
            QPixmap p(32, 32);
            p.fill(Qt::transparent);
            QPainter(&p).fillRect(4 * i, 0, 4, 32, Qt::red);
            icons[i] = QIcon(p);
        }
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [&] { window.setWindowIcon(icons[frame++ % 8]); });
        timer.start();
    }
    window.show();
    return app.exec();
}
