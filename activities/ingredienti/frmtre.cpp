#include "activities/ingredienti/frmtre.h"

namespace nimbra::ingredienti {

ui::Form* createFrmTre()
{
    auto* form = new ui::Form("FrmTre", QStringLiteral("Gli ingredienti del clima"), 10710, 7380);
    form->setPaper(ui::Form::squaredPaper());
    return form;
}

} // namespace nimbra::ingredienti
