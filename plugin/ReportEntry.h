#pragma once
// Opening the report window of this library. The host program reads
// kReportWindowAvailable to know whether calling the report export makes sense
// in this build; it turns true once the report window is part of the library.
namespace velka {

inline constexpr bool kReportWindowAvailable = true;

// Creates a new report window (owned by the application object) and shows it
// through MostraFormulario, modally when modal is set.
void Ex_F_RelAcompanhamentoAdiantFornec(bool modal);

} // namespace velka
