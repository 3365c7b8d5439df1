#include "app/commandline.h"
#include "app/nimbra.h"
#include "app/platform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Options are answered, and the scale set, before Qt reads its environment.
    if (const auto status = nimbra::app::applyCommandLine(argc, argv))
        return *status;
    nimbra::app::preparePlatform();
    QApplication application(argc, argv);
    return nimbra::app::run(application);
}
