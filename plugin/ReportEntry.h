#pragma once
// Opening the report window of this library.
namespace velka {

// Creates a new report window (owned by the application object) and shows it
// through MostraFormulario, modally when modal is set.
void Ex_F_RelAcompanhamentoAdiantFornec(bool modal);

} // namespace velka
