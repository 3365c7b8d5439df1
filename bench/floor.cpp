// A minimal Qt 6 Widgets program: one fixed 715 x 498 window with one label.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("FLOOR"));
    window.setFixedSize(715, 498);
    QLabel label(QStringLiteral("floor"), &window);
    label.move(20, 20);
    window.show();
    return app.exec();
}
