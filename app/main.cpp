#include "app/commandline.h"
#include "app/nimbra.h"
#include "app/platform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Options are answered, and the scale set, before Qt reads its environment.
    const nimbra::app::StartOptions start = nimbra::app::applyCommandLine(argc, argv);
    if (start.exitStatus)
        return *start.exitStatus;
    nimbra::app::preparePlatform();
    QApplication application(argc, argv);
    return nimbra::app::run(application, start.expectedFrame, start.readAloud || nimbra::app::readAloudAsked());
}
