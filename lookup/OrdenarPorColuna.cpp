/*
 * Sorts a grid by rewriting its query's statement and opening it again. statementOrderedBy works
 * on text alone and keeps no state: the present direction is read back from the comment it wrote
 * after the order. OrdenarPorColuna saves the lines and parameters before the change, so that a
 * failed open can be undone.
 */
#include "lookup/OrdenarPorColuna.h"

#include "lookup/Predicado.h"
#include "platform/db/Params.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"
#include "platform/ui/MessageBoxes.h"

#include <QCursor> // Cursor.h needs the full QCursor type
#include "platform/ui/Cursor.h"

#include <QCoreApplication>
#include <QTableView>

#include <vector>

namespace velka::lookup {

namespace {

QString withoutFinalBreak(QString text)
{
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Matches by name, so a saved parameter that the statement no longer has is skipped.
void restoreParams(db::TQuery& query, const std::vector<db::TParam>& saved)
{
    for (const db::TParam& param : saved)
        if (db::TParam* target = query.FindParam(param.Name()))
            *target = param;
}

} // namespace

QString statementOrderedBy(const QString& text, const QString& fieldName)
{
    const QString lower = text.toLower();
    const qsizetype where = lower.indexOf(QLatin1String("where"));
    const qsizetype order = lower.indexOf(QLatin1String("order by"));
    // Each part starts at the second character after its keyword: the keyword
    // and one separator are skipped.
    const qsizetype filterStart = where + 6;
    const qsizetype orderStart = order + 9;

    // In `select * from t where a=1 order by b` the keywords are found at 16 and 26, so the filter
    // starts at 22 and the old order at 35; the head is the first 16 characters.
    QString head = text;
    QString filter;
    QString oldOrder;
    if (where >= 0 && order < 0) {
        head = text.left(where);
        filter = withoutFinalBreak(text.mid(filterStart));
    } else if (where < 0 && order >= 0) {
        head = text.left(order);
        oldOrder = withoutFinalBreak(text.mid(orderStart));
    } else if (where >= 0 && order >= 0) {
        head = text.left(where);
        // A negative length would make mid return everything to the end, so it is held at 0.
        filter = text.mid(filterStart, std::max<qsizetype>(0, order - filterStart));
        oldOrder = withoutFinalBreak(text.mid(orderStart));
    }

    QString statement = head;
    if (!filter.isEmpty())
        statement += QStringLiteral(" where ") + trimBlanks(filter);
    const QString identifier = quotedIdentifier(fieldName);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The first click on a column gives ASC; the second finds that exact text and gives DESC; the
    // third no longer finds it and gives ASC again. Another column starts at ASC.
    const QString direction = text.contains(QStringLiteral(" order by ") + identifier + ascending)
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : ascending;
    if (oldOrder != identifier)
        statement += QStringLiteral(" order by ") + identifier + direction;
    return statement;
}

void OrdenarPorColuna(QTableView& grid, int column)
{
    const ui::ScopedHourglass hourglass;
    // A grid whose model is a proxy, such as MarkGridModel, fails this cast and is left unsorted.
    auto* model = qobject_cast<db::QueryTableModel*>(grid.model());
    db::TQuery* query = model ? model->query() : nullptr;
    if (!query)
        return;
    const QString fieldName = query->Fields(column).FieldName();
    const QStringList previous = query->SQL();
    QString text;
    for (const QString& line : previous)
        text += line + QLatin1Char('\n');
    std::vector<db::TParam> params;
    for (int i = 0; i < query->ParamCount(); ++i)
        params.push_back(query->Params(i));

    query->setSql(statementOrderedBy(text, fieldName));
    // The values must be back before Open, which runs the statement with them.
    restoreParams(*query, params);
    try {
        query->Close();
        query->Open();
    } catch (...) {
        ui::MessageBoxes::show({QString(), QCoreApplication::translate("TF_PesquisaGlobal", "Erro no filtro!"),
                                ui::MsgIcon::Error, ui::MsgButtons::Ok});
        // Goes back to the statement that was open before; if this second Open fails too, the
        // exception reaches the caller.
        query->setSql(previous);
        restoreParams(*query, params);
        query->Close();
        query->Open();
    }
}

} // namespace velka::lookup
