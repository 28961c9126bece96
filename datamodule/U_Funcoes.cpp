#include "datamodule/U_Funcoes.h"

#include "datamodule/DatabaseName.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TQuery.h"

#include <QByteArray>

#include <vector>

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
    // Capitals of every letter, accented ones too ("Indústria" -> "INDÚSTRIA").
    return query.FieldByName(QStringLiteral("NOME")).AsString().toUpper();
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

namespace {

// Switches known to leave a text as it is, by the text's revision. A report
// switches its statements to the same order before every open (the detail
// statement once per advance printed); once a text is known to be in the
// requested state, the switch costs a look-up instead of searching the text.
// Revisions are never reused, so an entry cannot outlive the text it describes.
class UnchangedSwitches {
public:
    bool contains(quint64 revision, const QStringList& names, bool enable) const
    {
        for (const Entry& e : m_entries) {
            if (e.revision == revision && e.enable == enable && e.names == names)
                return true;
        }
        return false;
    }

    void insert(quint64 revision, const QStringList& names, bool enable)
    {
        if (m_entries.size() == kCapacity)
            m_entries.erase(m_entries.begin());
        m_entries.push_back({revision, names, enable});
    }

private:
    struct Entry {
        quint64 revision;
        QStringList names;
        bool enable;
    };
    static constexpr size_t kCapacity = 32;
    std::vector<Entry> m_entries;
};

} // namespace

void HabilitaSecaoSQL(velka::db::TQuery& query, const QStringList& names, bool enable)
{
    thread_local UnchangedSwitches unchanged;
    // Writing the text back closes the query even when the text is the same; the
    // same text keeps the parameter list and the prepared statement.
    query.Close();
    const quint64 revision = query.sqlRevision();
    if (unchanged.contains(revision, names, enable))
        return;
    const QString text = HabilitaSecaoSQL(query.sqlText(), names, enable);
    query.setSql(text);
    if (query.sqlRevision() == revision)
        unchanged.insert(revision, names, enable);
}

} // namespace velka
