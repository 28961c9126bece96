// The helper routines against a fresh embedded database.
#include "datamodule/U_Funcoes.h"

#include "tests/support/TestFixture.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Engine.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QBuffer>
#include <QImage>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

QByteArray imageBytes(const char* format)
{
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Blobs go in through a prepared statement: the fixture's SQL text takes no bytes.
void setLogo(const velka::erp::TestDatabase& fx, int company, const QByteArray& bytes)
{
    const auto db = fx.adminConnection();
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "UPDATE VELKA_FIS.EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = ?2", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(stmt, 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, company);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
}

class Funcoes : public ::testing::Test {
protected:
    Funcoes()
    {
        fx.exec(QStringLiteral(
            "INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES"
            " (1, 'Comércio de Peças São João ltda'), (2, 'sem logo'), (3, 'logo quebrado'), (4, 'logo png'), (5, NULL),"
            " (6, 'Velka Indústria de Máquinas Ltda');"
            "INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA) VALUES"
            " (10, 'Fornecedor Dez', 'Dez'), (11, NULL, 'Onze'), (12, 'Fornecedor Doze', NULL)"));
        setLogo(fx, 1, imageBytes("BMP"));
        setLogo(fx, 3, QByteArray("not an image at all"));
        setLogo(fx, 4, imageBytes("PNG"));
    }

    void setCompany(int company)
    {
        velka::db::TQuery q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("BEGIN VELKA.PKG_VELKA.SET_EMPRESA(:e); END;"));
        q.ParamByName(QStringLiteral("e")).setAsInteger(company);
        q.ExecSQL();
    }

    velka::erp::TestDatabase fx;
    std::unique_ptr<velka::db::TDatabase> database = fx.openDatabase(QStringLiteral("Data_Base"));
};

TEST_F(Funcoes, BuscaNomeEmpresa)
{
    const struct {
        double code;
        const char* name;
    } cases[] = {
        {0, "<Todas>"},
        {-3, "<Todas>"},
        // Accented letters become capitals too.
        {1, "COMÉRCIO DE PEÇAS SÃO JOÃO LTDA"},
        {6, "VELKA INDÚSTRIA DE MÁQUINAS LTDA"},
        {5, ""},    // a company without a name
        {999, ""},  // no such company
    };
    for (const auto& c : cases)
        EXPECT_EQ(velka::BuscaNomeEmpresa(c.code), QString::fromUtf8(c.name)) << c.code;

    // Codes of 0 or less never reach the database, even without a connection.
    database.reset();
    EXPECT_EQ(velka::BuscaNomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_THROW(velka::BuscaNomeEmpresa(1), velka::db::EDatabaseError);
}

TEST_F(Funcoes, BuscaLogotipoEmpresaNeverRaises)
{
    const struct {
        int company; // 0: none set
        bool image;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, true}, {999, false}};
    for (const auto& c : cases) {
        if (c.company)
            setCompany(c.company);
        const auto logo = velka::BuscaLogotipoEmpresa();
        ASSERT_EQ(logo.has_value(), c.image) << c.company;
        if (logo) {
            EXPECT_EQ(logo->size(), QSize(24, 12));
        }
    }
    // A database error is swallowed too.
    database.reset();
    EXPECT_NO_THROW(EXPECT_FALSE(velka::BuscaLogotipoEmpresa().has_value()));
}

TEST_F(Funcoes, BuscaUsuarioBancoAndServerClock)
{
    EXPECT_EQ(velka::BuscaUsuarioBanco(), fx.settings().user.toUpper());

    const QDateTime fixed(QDate(2026, 2, 28), QTime(23, 59, 58));
    velka::db::Engine::instance().setClock([fixed] { return fixed; });
    const velka::TDateTime server = velka::BuscaDataHoraServidor();
    velka::db::Engine::instance().resetClock();
    EXPECT_EQ(velka::fromDateTimeValue(server), fixed);
}

TEST_F(Funcoes, BuscaValorCampo)
{
    const QString table = QStringLiteral("VELKA_MAT.FORNECEDOR");
    const QString column = QStringLiteral("RAZAO_SOCIAL");
    const QString key = QStringLiteral("CODIGO_FORNECEDOR");
    const struct {
        QVariant key;
        const char* condition;
        QVariant expected;
    } cases[] = {
        {10, "", QStringLiteral("Fornecedor Dez")},
        {10.0, "", QStringLiteral("Fornecedor Dez")},               // a whole float is written as digits
        {QStringLiteral("12"), "", QStringLiteral("Fornecedor Doze")},
        {11, "", QVariant()},                                        // the row's value is null
        {99, "", QVariant()},                                        // no row
        {QVariant(), "", QVariant()},
        {10, "NOME_FANTASIA = 'Dez'", QStringLiteral("Fornecedor Dez")},
        {12, "NOME_FANTASIA IS NOT NULL", QVariant()},               // the extra condition filters
    };
    for (const auto& c : cases) {
        const QVariant value = velka::BuscaValorCampo(table, column, key, QString::fromUtf8(c.condition), c.key);
        EXPECT_EQ(value.isNull(), c.expected.isNull()) << c.key.toString().toStdString() << " " << c.condition;
        if (!c.expected.isNull()) {
            EXPECT_EQ(value.toString(), c.expected.toString());
        }
    }
    EXPECT_THROW(velka::BuscaValorCampo(table, QStringLiteral("NAO_EXISTE"), key, QString(), 10),
                 velka::db::EDatabaseError);
}

TEST_F(Funcoes, BuscaEmpresaAtual)
{
    // A session without a company reads as 0.
    EXPECT_EQ(velka::BuscaEmpresaAtual(), QVariant(0));
    setCompany(4);
    const QVariant company = velka::BuscaEmpresaAtual();
    EXPECT_EQ(company.typeId(), QMetaType::Int);
    EXPECT_EQ(company.toInt(), 4);

    database.reset();
    EXPECT_THROW(velka::BuscaEmpresaAtual(), velka::db::EDatabaseError);
}

// The switch rewrites the query's text: parameters of a disabled section leave
// the parameter list, values of the ones that remain survive, the query closes.
TEST_F(Funcoes, HabilitaSecaoSQLOnAQuery)
{
    velka::db::TQuery q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringList{QStringLiteral("SELECT CODIGO_FORNECEDOR FROM VELKA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR >= :MINIMO"),
                         QStringLiteral("/*FILTRO(I)*/ AND CODIGO_FORNECEDOR <= :MAXIMO /*FILTRO(F)*/"),
                         QStringLiteral("ORDER BY /*DESC(I)*/ CODIGO_FORNECEDOR DESC, /*DESC(F)*/ CODIGO_FORNECEDOR")});
    const QStringList original = q.SQL();
    q.ParamByName(QStringLiteral("MINIMO")).setAsInteger(11);
    q.ParamByName(QStringLiteral("MAXIMO")).setAsInteger(11);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);

    velka::HabilitaSecaoSQL(q, {QStringLiteral("FILTRO"), QStringLiteral("DESC")}, false);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.FindParam(QStringLiteral("MAXIMO")), nullptr);
    ASSERT_NE(q.FindParam(QStringLiteral("MINIMO")), nullptr);
    EXPECT_EQ(q.ParamByName(QStringLiteral("MINIMO")).AsInteger(), 11);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsInteger(), 11); // ascending now

    // Nothing to switch: the text is written back all the same, which closes the query.
    velka::HabilitaSecaoSQL(q, {QStringLiteral("FILTRO")}, false);
    EXPECT_FALSE(q.Active());
    q.Open();
    velka::HabilitaSecaoSQL(q, {}, true);
    EXPECT_FALSE(q.Active());

    velka::HabilitaSecaoSQL(q, {QStringLiteral("FILTRO"), QStringLiteral("DESC")}, true);
    EXPECT_EQ(q.SQL(), original);
    q.ParamByName(QStringLiteral("MAXIMO")).setAsInteger(12);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsInteger(), 12); // descending again
}

// Switching sections to the state they are in writes the same text back: the query
// closes but keeps its text, its parameter list (values included) and its compiled
// statement, however often it is asked; a real switch rewrites the text, and a
// later switch of the new text is judged on that text, not on what was seen before.
TEST_F(Funcoes, HabilitaSecaoSQLInStateKeepsTheCompiledStatement)
{
    velka::db::TQuery q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringList{QStringLiteral("SELECT CODIGO_FORNECEDOR FROM VELKA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR >= :MINIMO"),
                         QStringLiteral("/*FILTRO(I)*/ AND CODIGO_FORNECEDOR <= :MAXIMO /*FILTRO(F)*/")});
    q.ParamByName(QStringLiteral("MINIMO")).setAsInteger(11);
    q.ParamByName(QStringLiteral("MAXIMO")).setAsInteger(11);
    q.Open();
    const QStringList enabledText = q.SQL();
    const quint64 enabledRevision = q.sqlRevision();
    auto& engine = velka::db::Engine::instance();
    const auto prepares = engine.statistics().prepares;

    for (int round = 0; round < 3; ++round) {
        velka::HabilitaSecaoSQL(q, {QStringLiteral("FILTRO")}, true);
        EXPECT_FALSE(q.Active());
        EXPECT_EQ(q.sqlRevision(), enabledRevision);
        EXPECT_TRUE(q.Prepared());
        EXPECT_EQ(q.ParamByName(QStringLiteral("MAXIMO")).AsInteger(), 11);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1);
    }
    EXPECT_EQ(engine.statistics().prepares, prepares);

    velka::HabilitaSecaoSQL(q, {QStringLiteral("FILTRO")}, false);
    const quint64 disabledRevision = q.sqlRevision();
    EXPECT_NE(disabledRevision, enabledRevision);
    EXPECT_FALSE(q.Prepared());
    EXPECT_EQ(q.FindParam(QStringLiteral("MAXIMO")), nullptr);
    for (int round = 0; round < 2; ++round) {
        velka::HabilitaSecaoSQL(q, {QStringLiteral("FILTRO")}, false);
        EXPECT_EQ(q.sqlRevision(), disabledRevision);
    }

    // Enabling again gives the first text back under a new revision, and disabling
    // that text switches it although the same switch changed nothing a moment ago.
    velka::HabilitaSecaoSQL(q, {QStringLiteral("FILTRO")}, true);
    EXPECT_EQ(q.SQL(), enabledText);
    EXPECT_NE(q.sqlRevision(), enabledRevision);
    velka::HabilitaSecaoSQL(q, {QStringLiteral("FILTRO")}, false);
    EXPECT_EQ(q.FindParam(QStringLiteral("MAXIMO")), nullptr);
    EXPECT_TRUE(q.sqlText().contains(QStringLiteral("/*FILTRO(R)")));
}

} // namespace
