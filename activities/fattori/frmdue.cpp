#include "activities/fattori/frmdue.h"

namespace nimbra::fattori {

ui::Form* createFrmDue()
{
    auto* form = new ui::Form("FrmDue", QStringLiteral("Fattori Climatici"), 10710, 7470);
    form->setPaper(ui::Form::squaredPaper());
    return form;
}

} // namespace nimbra::fattori
