#include "datamodule/U_Funcoes.h"

#include "datamodule/DatabaseName.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TQuery.h"

#include <QByteArray>

namespace velka {

namespace {

// A query on the shared database, freed when the routine returns on any path.
class LibraryQuery : public velka::db::TQuery {
public:
    explicit LibraryQuery(const QString& databaseName = kDataBaseName)
    {
        setDatabaseName(databaseName);
    }
};

// Upper case by the plain ASCII rule: accented letters stay as stored.
QString asciiUpper(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

// The text form of a key: digits for a whole number, the library's decimal separator for a fraction.
QString keyText(const QVariant& key)
{
    if (key.isNull())
        return {};
    switch (key.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(key.toDouble());
    default:
        return key.toString();
    }
}

} // namespace

QString BuscaNomeEmpresa(double codigo)
{
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    LibraryQuery query;
    query.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from VELKA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.ParamByName(QStringLiteral("empresa")).setAsFloat(codigo);
    query.Open();
    if (query.Eof())
        return {};
    return asciiUpper(query.FieldByName(QStringLiteral("NOME")).AsString());
}

std::optional<QImage> BuscaLogotipoEmpresa()
{
    try {
        LibraryQuery query;
        query.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM VELKA_FIS.EMPRESA"),
                                 QStringLiteral(" WHERE CODIGO_EMPRESA = VELKA.PKG_VELKA.GET_EMPRESA")});
        query.Open();
        if (query.Eof())
            return std::nullopt;
        auto& field = query.FieldByName(QStringLiteral("LOGOTIPO"));
        if (field.IsNull())
            return std::nullopt;
        QImage image;
        if (!image.loadFromData(field.AsBytes()))
            return std::nullopt;
        return image;
    } catch (...) {
        // A report without a logo is better than no report.
        return std::nullopt;
    }
}

QString BuscaUsuarioBanco()
{
    LibraryQuery query;
    query.setSql(QStringLiteral("select user \"USER\" from dual"));
    query.Open();
    return query.FieldByName(QStringLiteral("USER")).AsString();
}

QVariant BuscaValorCampo(const QString& table, const QString& column, const QString& keyColumn,
                         const QString& condition, const QVariant& key)
{
    LibraryQuery query(QStringLiteral("data_base"));
    QStringList sql{QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ")
                    + keyColumn + QStringLiteral(" = :1")};
    if (!condition.isEmpty())
        sql << QStringLiteral("AND (") + condition + QStringLiteral(")");
    query.setSql(sql);
    query.ParamByName(QStringLiteral("1")).setAsString(keyText(key));
    query.Open();
    if (query.Eof())
        return {};
    return query.Fields(0).AsVariant();
}

QVariant BuscaEmpresaAtual()
{
    LibraryQuery query;
    query.setSql(QStringLiteral("select VELKA.PKG_VELKA.Get_Empresa EMPRESA from dual"));
    query.Open();
    const auto& field = query.FieldByName(QStringLiteral("EMPRESA"));
    return QVariant(field.IsNull() ? 0 : static_cast<int>(field.AsInteger()));
}

TDateTime BuscaDataHoraServidor()
{
    LibraryQuery query;
    query.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    query.Open();
    return query.FieldByName(QStringLiteral("Data")).AsDateTime();
}

void HabilitaSecaoSQL(velka::db::TQuery& query, const QStringList& names, bool enable)
{
    const QString text = HabilitaSecaoSQL(query.sqlText(), names, enable);
    // Writing the text back closes the query even when the text is the same.
    query.Close();
    query.setSql(text);
}

} // namespace velka
