/*
 * Creates a new report window for each call, stores its pointer in the form's global and passes it
 * on to be shown.
 */
#include "plugin/ReportEntry.h"

#include "forms/CreateForm.h"
#include "plugin/MostraFormulario.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"

namespace velka {

void Ex_F_RelAcompanhamentoAdiantFornec(bool modal)
{
    using reports::F_RelAcompanhamentoAdiantFornec;
    F_RelAcompanhamentoAdiantFornec = forms::createForm<reports::TF_RelAcompanhamentoAdiantFornec>();
    MostraFormulario(F_RelAcompanhamentoAdiantFornec, modal);
}

} // namespace velka
