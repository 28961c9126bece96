/*
 * Looks up one account code through a bound parameter and returns its description with the warning
 * of the first check that fails.
 */
#include "reports/AccountCheck.h"

#include "datamodule/DatabaseName.h"
#include "platform/db/TQuery.h"

namespace velka::reports {

AccountCheck checkAccount(double codigoEmpenho)
{
    AccountCheck check;
    // Code 0 returns before any query, with both texts empty, so it counts as ok().
    if (codigoEmpenho == 0)
        return check;

    db::TQuery query;
    query.setDatabaseName(velka::kDataBaseName);
    query.setSql(QStringList{QStringLiteral("Select ativo, tipo_empenho_financeiro, codigo_grupo_empenho, descricao from velka_ger.empenho "),
                             QStringLiteral(" Where codigo_empenho = :codigo_empenho ")});
    query.ParamByName(QStringLiteral("codigo_empenho")).setAsFloat(codigoEmpenho);
    query.Open();

    if (query.Eof()) {
        check.message = QStringLiteral("Empenho inexistente!!");
        return check;
    }
    // Filled before the flags are tested, so a disabled account still returns its description.
    // With both flags 0, only "Empenho Desativado!!" is reported.
    check.descricao = query.FieldByName(QStringLiteral("descricao")).AsString();
    // A NULL flag reads as 0, as the flags' integer value does.
    if (query.FieldByName(QStringLiteral("ativo")).AsInteger() == 0)
        check.message = QStringLiteral("Empenho Desativado!!");
    else if (query.FieldByName(QStringLiteral("tipo_empenho_financeiro")).AsInteger() == 0)
        check.message = QStringLiteral("Empenho não ativado para Financeiro!!");
    return check;
}

} // namespace velka::reports
