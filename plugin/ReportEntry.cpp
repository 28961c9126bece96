#include "plugin/ReportEntry.h"

#include "platform/core/Exceptions.h"
#include "plugin/MostraFormulario.h"

namespace velka {

void Ex_F_RelAcompanhamentoAdiantFornec(bool modal)
{
    // With the report window in the library this becomes:
    //   F_RelAcompanhamentoAdiantFornec = Application::instance().own(std::make_unique<TF_RelAcompanhamentoAdiantFornec>());
    //   MostraFormulario(F_RelAcompanhamentoAdiantFornec, modal);
    Q_UNUSED(modal);
    throw velka::Exception(QStringLiteral("A janela do relatório ainda não faz parte desta biblioteca."));
}

} // namespace velka
