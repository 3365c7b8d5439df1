#include "app/nimbra.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    return nimbra::app::run(application);
}
