#include "activities/inviaggio/frmuno.h"

namespace nimbra::inviaggio {

ui::Form* createFrmUno()
{
    auto* form = new ui::Form("FrmUno", QStringLiteral("In Viaggio"), 10725, 7470);
    form->setPaper(ui::Form::squaredPaper());
    return form;
}

} // namespace nimbra::inviaggio
