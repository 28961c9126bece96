/*
 * Fills a new database folder with invented ERP data: companies, quotations, accounts, suppliers,
 * and supplier advances with the documents that settle them. generateDemoDatabase creates the
 * folder, attaches its schemas to one connection and runs a Generator inside a single transaction,
 * then writes the settings file. The Generator writes the master data first and keeps its codes
 * and rates in memory, because the advances created afterwards pick from those lists instead of
 * querying the database. Its random choices all come from one seeded Random in call order, so
 * adding, removing or moving a draw changes the data that follows.
 */
#include "erp/DemoGenerator.h"

#include "erp/DatabaseFolder.h"
#include "erp/Passwords.h"
#include "erp/Schema.h"
#include "erp/Sqlite.h"
#include "platform/core/PrivateFile.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace velka::erp {

namespace {

// xoshiro256** seeded through splitmix64: the same sequence on every platform,
// unlike the standard library's distributions.
class Random {
public:
    // The four inputs differ and the scrambling is one-to-one, so at most one state word can be
    // zero, even for seed 0. An all-zero state would make next() return 0 forever.
    explicit Random(quint64 seed)
    {
        for (auto& word : m_state) {
            seed += 0x9E3779B97F4A7C15ull;
            quint64 z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    // The result is taken from the state before the update, and t keeps the old m_state[1] before
    // the xors change it. The order of these lines defines the sequence: swapping two of them
    // gives other data for the same seed.
    quint64 next()
    {
        const quint64 result = rotl(m_state[1] * 5, 7) * 9;
        const quint64 t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // Keeps the top 53 of the 64 bits, as many as a double can hold exactly, so the largest result
    // is 1 - 2^-53 and 1.0 cannot occur. below() relies on that to stay under n.
    double uniform() { return double(next() >> 11) * 0x1.0p-53; } // [0, 1)
    // The cast cuts off the fraction: with n = 8 a draw of 0.99 gives int(7.92) = 7. With n = 0
    // the result is 0, which is not a valid index.
    int below(int n) { return int(uniform() * n); }                 // [0, n)
    // Both ends can occur: between(1, 9) is 1 + below(9). lo must not be greater than hi.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); } // [lo, hi]
    bool chance(double p) { return uniform() < p; }

    // items must not be empty, because below(0) would still select index 0. The returned reference
    // points into items and is valid only as long as that vector.
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[size_t(below(int(items.size())))]; }

private:
    // k must lie between 1 and 63, since shifting a 64-bit value by 64 is undefined; next() uses 7
    // and 45.
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<quint64, 4> m_state{};
};

using Cents = qint64;

// Amounts stay whole cents in all calculations, so parts add up exactly, and become a decimal
// number only when bound to a statement: 12345 becomes 123.45.
double money(Cents c)
{
    return double(c) / 100.0;
}

// Dates are stored as text at midnight, for example "2024-03-05 00:00:00", which sorts in date
// order. An invalid date would leave only the time part, so insertTitle checks for that before
// calling.
QString sqlDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// Splits an amount into parts of at least one cent each that add up to it exactly.
std::vector<Cents> split(Random& rng, Cents total, int parts)
{
    // There are never more parts than cents and always at least one: 2 cents in 3 parts give two
    // parts, and a total of 0 gives a single part of 0.
    parts = int(std::max<Cents>(1, std::min<Cents>(parts, total)));
    std::vector<Cents> out;
    Cents rest = total;
    // Each part is 60 to 140 % of an even share of the rest, capped so that every later part still
    // gets a cent. For 1000 in 3 parts, a draw of 0.5 takes 333; from the remaining 667 a draw of
    // 0.25 takes 266.
    for (int i = parts; i > 1; --i) {
        const Cents maxPart = rest - (i - 1);
        const Cents part = std::max<Cents>(1, Cents(double(rest) / i * (0.6 + 0.8 * rng.uniform())));
        out.push_back(std::min(part, maxPart));
        rest -= out.back();
    }
    // The last part takes whatever remains, including the fractions cut off above, which makes the
    // sum exact: 333 + 266 + 401 = 1000.
    out.push_back(rest);
    return out;
}

// A valid CNPJ (Brazilian company tax id) for a root of 8 digits and a branch number.
QString cnpj(int root, int branch)
{
    std::array<int, 14> d{};
    // Zero padding gives the fixed 8 + 4 digits that the loop below reads by position. A root of
    // nine digits would push the end of the branch number out of the first twelve.
    const QString base = QStringLiteral("%1%2").arg(root, 8, 10, QLatin1Char('0')).arg(branch, 4, 10, QLatin1Char('0'));
    for (int i = 0; i < 12; ++i)
        d[size_t(i)] = base.at(i).digitValue();
    // The weights are aligned to the right, so 12 digits start at weight 5 and 13 digits at weight
    // 6. For 112221110001 the sum is 60, 60 % 11 is 5 and the digit is 6; with that 6 appended the
    // sum is 68, the remainder 2 and the digit 9.
    auto checkDigit = [&d](int count) {
        static const int weights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += d[size_t(i)] * weights[13 - count + i];
        const int r = sum % 11;
        // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
        return r < 2 ? 0 : 11 - r;
    };
    // The order matters: the second check digit is computed over 13 digits, including the first
    // one.
    d[12] = checkDigit(12);
    d[13] = checkDigit(13);
    QString digits;
    for (int v : d)
        digits += QChar(u'0' + v);
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
}

// A small company logo as a BMP image: a coloured band with a diagonal stripe
// pattern and a frame, drawn pixel by pixel (no fonts needed).
QByteArray logoBmp(QRgb color, int variant)
{
    QImage image(160, 48, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool frame = x < 2 || y < 2 || x >= image.width() - 2 || y >= image.height() - 2;
            const bool band = x < 48;
            // The stripes are 6 pixels wide and repeat every 18; each row shifts them left by
            // variant + 1 pixels, so the slant differs between companies. In row 3 with variant 1
            // the sum is x + 6, and x = 12 to 17 is striped.
            const bool stripe = ((x + y * (variant + 1)) / 6) % 3 == 0;
            // The frame is tested first, so it also covers the edge of the band. Band pixels
            // between the stripes get the colour mixed half with white: a channel of 0 becomes 127
            // and 255 becomes 254, so nothing overflows.
            if (frame || (band && stripe))
                image.setPixel(x, y, color);
            else if (band)
                image.setPixel(x, y, qRgb(qRed(color) / 2 + 127, qGreen(color) / 2 + 127, qBlue(color) / 2 + 127));
        }
    }
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore holds the finished image once save
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The part of a supplier row kept in memory; code is the key that titles, invoices and receivables
// refer to.
struct Supplier {
    int code;
    QString name;
};

// A company's code is also its position in the companies list plus one, because settleByOccurrence
// reads companies[company - 1].
struct Company {
    int code;
    QString name;
    QString fantasy;
    QRgb color;
    // When false, LOGOTIPO is bound with an empty byte array, so the data also contains a company
    // without a logo.
    bool logo;
    // Written to PARAMETROS as the company's OCORRENCIA_ADIANTAMENTO and used again by
    // settleByOccurrence. It needs a row in OCORRENCIA_PAGAR, which companiesAndParameters inserts
    // for 50 and 51.
    int settlementOccurrence;
};

// Codes must run from 1 without gaps, in this order. A new company also needs a share of the
// company draw in advance() and a place in the users' company lists in generateDemoDatabase.
const std::vector<Company> companies = {
    {1, QStringLiteral("Velka Indústria de Máquinas Ltda"), QStringLiteral("Velka Máquinas"), qRgb(0, 51, 153), true, 50},
    {2, QStringLiteral("Velka Comércio e Importação S.A."), QStringLiteral("Velka Importação"), qRgb(153, 0, 0), true, 50},
    {3, QStringLiteral("Agropecuária São Tomé Ltda"), QStringLiteral("São Tomé Agro"), qRgb(0, 110, 50), true, 51},
    {4, QStringLiteral("Transportadora Ribeirão Ágil Ltda"), QStringLiteral("Ribeirão Ágil"), qRgb(90, 90, 90), false, 50},
};

// code is the index into m_rates, which has five slots, so it must stay below 5.
struct Currency {
    int code;
    const char* name;
    const char* symbol;
    double startRate; // national currency per unit
    // The largest relative change per business day, up or down: 0.006 on a rate of 5.35 moves it
    // by at most 0.0321.
    double volatility;
};

// Code 1 is missing because it is the national currency set in configuration(), which has no
// quotations. Code 4 is also tested by number in advance(), where it gets larger amounts.
const std::vector<Currency> foreignCurrencies = {
    {2, "DÓLAR COMERCIAL", "US$", 5.35, 0.006},
    {3, "EURO", "€", 5.95, 0.005},
    {4, "IENE", "¥", 0.0365, 0.007},
};

// Writes the rows through a connection it does not own and leaves BEGIN and COMMIT to its caller.
// An object is good for one run(), since a second would insert the same company and account codes
// again.
class Generator {
public:
    // The generator and the year are set from the parameter, not from m_options, so the order in
    // which the members are declared does not matter here. The reference date's year frames the
    // dates of all advances.
    Generator(sqlite3* db, const DemoOptions& options)
        : m_db(db), m_rng(options.seed), m_options(options), m_year(options.referenceDate.year())
    {
    }

    // The order is required: the advances use the prepared handles, the quotations, the account
    // lists and the suppliers. If any advances are requested, options.suppliers must be above 0,
    // because advance() indexes m_suppliers.
    DemoSummary run()
    {
        prepareStatements();
        configuration();
        companiesAndParameters();
        currencies();
        accounts();
        suppliers();
        errorMessages();
        for (int i = 0; i < m_options.advances; ++i)
            advance(i);
        DemoSummary s;
        s.companies = int(companies.size());
        s.suppliers = int(m_suppliers.size());
        s.accounts = m_accountCount;
        s.advances = m_options.advances;
        // Numbers start at 1, so the last one handed out is the count. It covers the advances and
        // the titles paid with them, as both take their number from newTitle().
        s.payableTitles = int(m_nextTitle - 1);
        s.documents = m_documents;
        return s;
    }

private:
    // m_statements owns the statement and the caller gets a plain pointer. Growing the vector
    // moves the owners but not the statements, so earlier pointers stay valid.
    sqlite3_stmt* statement(const char* sql)
    {
        m_statements.push_back(sql::prepare(m_db, QByteArray(sql), true));
        return m_statements.back().get();
    }

    // These statements run many times, once or more for an advance, so they are prepared once; the
    // master data methods prepare their own locally. The ?n numbers are the positions used in the
    // bind calls, so a changed column list must be changed there too.
    void prepareStatements()
    {
        m_insTitulo = statement(
            "INSERT INTO VELKA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
            " NUMERO_TITULO, ORIGEM, SITUACAO_APROVACAO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, VALOR,"
            " CODIGO_INDICE, VALOR_FECHAMENTO_CAMBIO, SEQUENCIAL_NOTA_ENTRADA, HISTORICO)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
        m_insAdiantamento = statement(
            "INSERT INTO VELKA_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR,"
            " VALOR_ADIANTAMENTO, DATA_ADIANTAMENTO) VALUES (?1, ?2, ?3, ?4)");
        m_insViagem = statement(
            "INSERT INTO VELKA_VEN.ADIANTAMENTO_VIAGEM (ID_ADIANTAMENTO_FORNECEDOR, DESTINO, DATA_SAIDA, DATA_RETORNO)"
            " VALUES (?1, ?2, ?3, ?4)");
        m_insCusto = statement(
            "INSERT INTO VELKA_FIN.CUSTO_TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, PERCENTUAL, VALOR)"
            " VALUES (?1, ?2, ?3, ?4)");
        m_insNota = statement(
            "INSERT INTO VELKA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SERIE, CODIGO_EMPRESA,"
            " CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        m_insVencimento = statement(
            "INSERT INTO VELKA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, PARCELA, DATA_VENCIMENTO, VALOR,"
            " SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        // The transaction type is a constant in the SQL, which is why the amount is ?4 although
        // VALOR is the fifth column.
        m_insTransacao = statement(
            "INSERT INTO VELKA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA,"
            " TIPO_TRANSACAO, VALOR) VALUES (?1, ?2, ?3, 'C', ?4)");
        m_insPagamento = statement(
            "INSERT INTO VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (SEQUENCIAL_TITULO_ADIANTAMENTO,"
            " SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_TITULO_PAGAR, VALOR_PAGO) VALUES (?1, ?2, ?3, ?4)");
        m_insOcorrencia = statement(
            "INSERT INTO VELKA_FIN.HISTORICO_OCORRENCIA (SEQUENCIAL_TITULO_PAGAR, ID_OCORRENCIA_PAGAR, DATA,"
            " OBSERVACAO, COMPLEMENTO) VALUES (?1, ?2, ?3, ?4, ?5)");
        m_insReceber = statement(
            "INSERT INTO VELKA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
            " NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_INDICE, VALOR_FECHAMENTO_CAMBIO)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        m_insRecebimento = statement(
            "INSERT INTO VELKA_FIN.RECEBIMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA, VALOR)"
            " VALUES (?1, ?2, ?3)");
        m_insResarcimento = statement(
            "INSERT INTO VELKA_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_RECEBER)"
            " VALUES (?1, ?2)");
    }

    // An UPDATE adds no row, so the settings row must already exist when this runs. The 1 must
    // match the currency number that advance() gives to national titles.
    void configuration()
    {
        sql::exec(m_db, "UPDATE VELKA.CONFIG_VELKA SET MOEDA_NACIONAL = 1, NOME_SISTEMA = 'Velka ERP'");
    }

    void companiesAndParameters()
    {
        const auto ins = sql::prepare(m_db,
                                      "INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC,"
                                      " LOGOTIPO) VALUES (?1, ?2, ?3, ?4, ?5)");
        const auto par = sql::prepare(m_db,
                                      "INSERT INTO VELKA_FIN.PARAMETROS (CODIGO_EMPRESA, OCORRENCIA_ADIANTAMENTO)"
                                      " VALUES (?1, ?2)");
        for (const auto& c : companies) {
            // The roots differ by 111 for each company, so company 2 gets 11222222, and every
            // company is registered as branch 1.
            sql::Use(ins.get())
                .bind(1, c.code)
                .bind(2, c.name)
                .bind(3, c.fantasy)
                .bind(4, cnpj(11222000 + c.code * 111, 1))
                .bind(5, c.logo ? logoBmp(c.color, c.code) : QByteArray())
                .run();
            sql::Use(par.get()).bind(1, c.code).bind(2, c.settlementOccurrence).run();
        }
        // 50 and 51 are the settlement codes named in the companies list, and otherOccurrence
        // writes 10 or 30. The generator creates no occurrence with code 20.
        sql::exec(m_db,
                  "INSERT INTO VELKA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO) VALUES"
                  " (10, 'PRORROGAÇÃO DE VENCIMENTO'), (20, 'ENVIO A CARTÓRIO'), (30, 'ALTERAÇÃO DE VALOR'),"
                  " (50, 'COMPENSAÇÃO DE ADIANTAMENTO'), (51, 'ACERTO DE ADIANTAMENTO')");
    }

    void currencies()
    {
        const auto ins = sql::prepare(m_db,
                                      "INSERT INTO VELKA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, SIMBOLO) VALUES (?1, ?2, ?3)");
        const auto quote = sql::prepare(m_db,
                                        "INSERT INTO VELKA_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (?1, ?2, ?3)");
        // Business-day quotations from the middle of the previous year to the end of
        // this one: a weekend date reads Friday's quotation.
        const QDate first(m_year - 1, 7, 1);
        // The range covers every date that rateOn is asked for. Payments start on 1 October of the
        // previous year, and the titles paid with them are issued at most 20 days before their own
        // payment, so no earlier than 12 September.
        const QDate last(m_year, 12, 31);
        for (const auto& c : foreignCurrencies) {
            sql::Use(ins.get()).bind(1, c.code).bind(2, c.name).bind(3, c.symbol).run();
            double rate = c.startRate;
            for (QDate d = first; d <= last; d = d.addDays(1)) {
                // Qt numbers Saturday 6 and Sunday 7. Skipped days take no random draw and get no
                // row.
                if (d.dayOfWeek() >= 6)
                    continue;
                // The factor lies between 1 - volatility and 1 + volatility. The walk continues
                // from the unrounded rate: at 0.0365 a day's change is below 0.0003, and carrying
                // on from four decimals would distort it.
                rate *= 1.0 + c.volatility * (2.0 * m_rng.uniform() - 1.0);
                const double rounded = std::round(rate * 1e4) / 1e4;
                // The rounded value goes both here and into the table, so amounts computed through
                // rateOn agree with the stored quotations. Days are appended in ascending order,
                // which rateOn depends on.
                m_rates[size_t(c.code)].push_back({d, rounded});
                sql::Use(quote.get()).bind(1, c.code).bind(2, sqlDate(d)).bind(3, rounded).run();
            }
        }
    }

    // The quotation of a currency on a date (latest business day up to it).
    double rateOn(int currency, const QDate& date) const
    {
        // Must not be called for currency 1, whose list is empty and has no front(). The callers
        // test for a foreign currency first.
        const auto& rates = m_rates[size_t(currency)];
        // A date before the first quotation gets that first one. For a Sunday the loop passes
        // Friday's entry and stops at Monday's, so Friday's rate is returned.
        double rate = rates.front().second;
        for (const auto& [d, r] : rates) {
            if (d > date)
                break;
            rate = r;
        }
        return rate;
    }

    void accounts()
    {
        const char* groups[] = {"DESPESAS ADMINISTRATIVAS", "MATÉRIA-PRIMA", "SERVIÇOS DE TERCEIROS", "IMPORTAÇÃO",
                                "VIAGENS E REPRESENTAÇÃO"};
        // Each row needs all eight names, and the rows follow the order of groups, because the
        // loops below run to fixed limits of 5 and 8. A missing name would be a null pointer.
        const char* items[][8] = {
            {"MATERIAL DE ESCRITÓRIO", "ALUGUEL", "ENERGIA ELÉTRICA", "TELEFONIA E INTERNET", "SEGUROS", "LIMPEZA",
             "CONSULTORIA JURÍDICA", "ASSINATURAS"},
            {"AÇO CARBONO", "CHAPAS GALVANIZADAS", "COMPONENTES ELETRÔNICOS", "TINTAS E SOLVENTES", "EMBALAGENS",
             "ROLAMENTOS", "MOTORES ELÉTRICOS", "INSUMOS AGRÍCOLAS"},
            {"MANUTENÇÃO PREDIAL", "TRANSPORTE DE CARGAS", "USINAGEM TERCEIRIZADA", "SERVIÇOS DE TI", "VIGILÂNCIA",
             "AUDITORIA", "TREINAMENTO", "DESPACHO ADUANEIRO"},
            {"MÁQUINAS IMPORTADAS", "PEÇAS DE REPOSIÇÃO IMPORTADAS", "FRETE INTERNACIONAL", "SEGURO INTERNACIONAL",
             "IMPOSTOS DE IMPORTAÇÃO", "ARMAZENAGEM PORTUÁRIA", "CÂMBIO", "LICENÇAS"},
            {"PASSAGENS AÉREAS", "HOSPEDAGEM", "DIÁRIAS", "LOCAÇÃO DE VEÍCULOS", "FEIRAS E EVENTOS", "REFEIÇÕES",
             "COMBUSTÍVEL", "PEDÁGIOS"},
        };
        const auto grp = sql::prepare(m_db,
                                      "INSERT INTO VELKA_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO) VALUES (?1, ?2)");
        const auto ins = sql::prepare(m_db,
                                      "INSERT INTO VELKA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO,"
                                      " TIPO_EMPENHO_FINANCEIRO, CODIGO_GRUPO_EMPENHO) VALUES (?1, ?2, ?3, ?4, ?5)");
        for (int g = 0; g < 5; ++g) {
            sql::Use(grp.get()).bind(1, g + 1).bind(2, groups[g]).run();
            for (int i = 0; i < 8; ++i) {
                // The thousands are the group and the tens the item: the third item of group 2
                // gets 2030. The highest code is 5080, which costAllocation relies on for its
                // unknown accounts.
                const int code = (g + 1) * 1000 + (i + 1) * 10;
                // Mostly active finance accounts; a few inactive or not enabled for finance.
                const bool active = !m_rng.chance(0.12);
                // 0.88 x 0.85 leaves about 75 % of the 40 accounts both active and enabled. Those
                // go to m_financialAccounts, the usual choice for cost rows; the others are picked
                // rarely.
                const bool financial = !m_rng.chance(0.15);
                sql::Use(ins.get()).bind(1, code).bind(2, items[g][i]).bind(3, active ? 1 : 0).bind(4, financial ? 1 : 0).bind(5, g + 1).run();
                (active && financial ? m_financialAccounts : m_otherAccounts).push_back(code);
                ++m_accountCount;
            }
        }
    }

    void suppliers()
    {
        const std::vector<QString> kinds = {
            QStringLiteral("Metalúrgica"), QStringLiteral("Comercial"), QStringLiteral("Distribuidora"),
            QStringLiteral("Indústria"), QStringLiteral("Transportes"), QStringLiteral("Serviços"),
            QStringLiteral("Agropecuária"), QStringLiteral("Tecnologia"), QStringLiteral("Construtora"),
            QStringLiteral("Ferragens"), QStringLiteral("Química"), QStringLiteral("Embalagens")};
        // Entries in kinds and names must be single words, because the trade name is cut out as
        // the second word: "Metalúrgica Silva do Sul" gives "Silva".
        const std::vector<QString> names = {
            QStringLiteral("Silva"), QStringLiteral("Oliveira"), QStringLiteral("Santos"), QStringLiteral("Souza"),
            QStringLiteral("Pereira"), QStringLiteral("Almeida"), QStringLiteral("Costa"), QStringLiteral("Ribeiro"),
            QStringLiteral("Carvalho"), QStringLiteral("Gomes"), QStringLiteral("Martins"), QStringLiteral("Araújo"),
            QStringLiteral("Barbosa"), QStringLiteral("Rocha"), QStringLiteral("Lima"), QStringLiteral("Conceição"),
            QStringLiteral("Fernandes"), QStringLiteral("Antônio"), QStringLiteral("Moreira"), QStringLiteral("Cardoso")};
        const std::vector<QString> places = {
            QStringLiteral("do Sul"), QStringLiteral("Paulista"), QStringLiteral("Mineira"), QStringLiteral("do Nordeste"),
            QStringLiteral("Brasil"), QStringLiteral("Catarinense"), QStringLiteral("Gaúcha"), QStringLiteral("do Vale")};
        const std::vector<QString> forms = {QStringLiteral("Ltda"), QStringLiteral("S.A."), QStringLiteral("EIRELI"),
                                            QStringLiteral("ME")};
        const std::vector<QString> foreign = {
            QStringLiteral("Shanghai Precision Machinery Co. Ltd"), QStringLiteral("Hamburg Maschinenbau GmbH"),
            QStringLiteral("Ohio Industrial Tools Inc."), QStringLiteral("Osaka Bearings K.K."),
            QStringLiteral("Lyon Composants S.A.S."), QStringLiteral("Milano Automazione S.r.l."),
            QStringLiteral("Rotterdam Logistics B.V."), QStringLiteral("Texas Agri Supply LLC")};
        // cities and states are parallel lists read with the same index, so they must keep the
        // same length and order: index 4 is Joinville in SC.
        const std::vector<QString> cities = {QStringLiteral("São Paulo"), QStringLiteral("Curitiba"),
                                             QStringLiteral("Belo Horizonte"), QStringLiteral("Porto Alegre"),
                                             QStringLiteral("Joinville"), QStringLiteral("Recife"),
                                             QStringLiteral("Goiânia"), QStringLiteral("Campinas")};
        const std::vector<QString> states = {QStringLiteral("SP"), QStringLiteral("PR"), QStringLiteral("MG"),
                                             QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("PE"),
                                             QStringLiteral("GO"), QStringLiteral("SP")};

        const auto ins = sql::prepare(m_db,
                                      "INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA,"
                                      " CGC, CGC_MATRIZ, CIDADE, UF, ATIVO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        // Grows by 1 to 9 before each insert, so codes are unique and ascending but have gaps.
        int code = 100;
        // Grows by at least 1000 on every pass of the loop, so no two passes share a root. It has
        // to stay within the eight digits that cnpj formats.
        int root = 10000000;
        // A null cgc marks a supplier without a tax id, and its city and state are then passed as
        // null strings too. Each call also appends to m_suppliers, which is what ends the loop
        // below.
        auto add = [&](const QString& name, const QString& fantasy, const QString& cgc, const QString& matriz,
                       int city) {
            code += m_rng.between(1, 9);
            sql::Use(ins.get())
                .bind(1, code)
                .bind(2, name)
                .bind(3, fantasy)
                .bind(4, cgc)
                .bind(5, matriz)
                .bind(6, cgc.isNull() ? QString() : cities[size_t(city)])
                .bind(7, cgc.isNull() ? QString() : states[size_t(city)])
                .bind(8, m_rng.chance(0.95) ? 1 : 0)
                .run();
            m_suppliers.push_back({code, name});
        };
        auto city = [&] { return m_rng.below(int(cities.size())); };
        auto baseName = [&] {
            return QStringLiteral("%1 %2 %3").arg(m_rng.pick(kinds), m_rng.pick(names), m_rng.pick(places));
        };

        // One pass can add up to five suppliers, a head office with four branches, so the final
        // number can exceed the option: from 98 of 100 it can reach 103.
        while (int(m_suppliers.size()) < m_options.suppliers) {
            // The shares are 35 % networks, 15 % double registrations, 10 % without tax id, 15 %
            // with only a CGC and 25 % single head offices. Root, name and form are drawn before
            // the branches, so foreign suppliers use up those draws as well.
            const double kind = m_rng.uniform();
            root += m_rng.between(1000, 90000);
            const QString name = baseName();
            const QString form = m_rng.pick(forms);
            if (kind < 0.35) {
                // A network: head office and branches share the head office's CGC as CGC_MATRIZ.
                const QString matriz = cnpj(root, 1);
                add(name + QLatin1Char(' ') + form, name.section(QLatin1Char(' '), 1, 1), matriz, matriz, city());
                const int branches = m_rng.between(1, 4);
                // The head office is branch 1, so the others are numbered from 2: three branches
                // get 0002, 0003 and 0004 after the same root.
                for (int b = 0; b < branches; ++b) {
                    const int branchCity = city();
                    add(QStringLiteral("%1 %2 - Filial %3").arg(name, form, cities[size_t(branchCity)]),
                        name.section(QLatin1Char(' '), 1, 1), cnpj(root, b + 2), matriz, branchCity);
                }
            } else if (kind < 0.50) {
                // The same company registered twice: both carry the same CGC, no head office.
                const QString cgc = cnpj(root, 1);
                // Drawn once so that both registrations name the same city.
                const int c = city();
                add(name + QLatin1Char(' ') + form, name.section(QLatin1Char(' '), 1, 1), cgc, QString(), c);
                add(name + QLatin1Char(' ') + form + QStringLiteral(" (cadastro antigo)"), QString(), cgc, QString(), c);
            } else if (kind < 0.60) {
                // No tax id at all: foreign suppliers.
                add(m_rng.pick(foreign) + QStringLiteral(" #%1").arg(m_rng.between(1, 99)), QString(), QString(), QString(),
                    0);
            } else if (kind < 0.75) {
                // Only a CGC.
                add(name + QLatin1Char(' ') + form, QString(), cnpj(root, 1), QString(), city());
            } else {
                // A head office on its own.
                const QString cgc = cnpj(root, 1);
                add(name + QLatin1Char(' ') + form, name.section(QLatin1Char(' '), 1, 1), cgc, cgc, city());
            }
        }
    }

    void errorMessages()
    {
        // PADRAO mixes Oracle error numbers with SQLite's own wording, such as 'database is
        // locked', so those texts must keep the exact spelling of the engine.
        sql::exec(m_db, R"(INSERT INTO VELKA.MENSAGEM_ERRO (SEQUENCIA, PADRAO, MENSAGEM) VALUES
 (10, 'ORA-00001', 'Este registro já está cadastrado. Verifique os dados informados.'),
 (20, 'ORA-01017', 'Usuário ou senha do banco de dados inválidos.'),
 (30, 'ORA-01979', 'A senha da permissão de acesso ao sistema é inválida. Contate o administrador.'),
 (40, 'ORA-01924', 'O usuário não tem a permissão de acesso ao sistema. Contate o administrador.'),
 (50, 'is prohibited', 'Acesso negado: a permissão de acesso ao sistema não está habilitada nesta conexão.'),
 (60, 'ORA-01400', 'Um campo obrigatório não foi informado.'),
 (70, 'ORA-01861', 'Uma data está em formato inválido. Use dia/mês/ano.'),
 (80, 'ORA-01843', 'Uma data tem mês inválido.'),
 (90, 'ORA-01722', 'Um número informado é inválido.'),
 (100, 'ORA-02292', 'O registro possui movimentação e não pode ser excluído.'),
 (110, 'ORA-12154', 'O banco de dados não foi encontrado. Verifique a configuração da conexão.'),
 (120, 'database is locked', 'O banco de dados está ocupado por outra operação. Tente novamente em instantes.'),
 (130, 'no such table', 'Um objeto do banco de dados não foi encontrado. Verifique a versão do sistema.'),
 (140, 'CTB_ONLINE', 'A contabilização on-line encontrou inconsistências.'))");
    }

    // Only late dates are moved: 20 November plus 60 days becomes 31 December, the day the
    // quotations end. Dates in the previous year stay as they are.
    QDate clampToYear(const QDate& d) const
    {
        const QDate last(m_year, 12, 31);
        return d > last ? last : d;
    }

    // Advances and the titles paid with them share this one number range, since both are rows of
    // TITULO_PAGAR.
    int newTitle() { return int(m_nextTitle++); }

    // An invalid paid date means the title is not paid. closingRate and hasClosingRate are
    // separate because a recorded 0.0 and no recorded rate are two different cases. The due date
    // is always 30 days after issue.
    void insertTitle(int seq, int company, int supplier, const QString& number, const char* origin,
                     const char* approval, const QDate& issue, const QDate& paid, Cents value, int currency,
                     double closingRate, bool hasClosingRate, int invoice, const QString& history)
    {
        sql::Use u(m_insTitulo);
        u.bind(1, seq).bind(2, company).bind(3, supplier).bind(4, number).bind(5, origin).bind(6, approval);
        u.bind(7, sqlDate(issue)).bind(8, sqlDate(issue.addDays(30)));
        u.bind(9, paid.isValid() ? sqlDate(paid) : QString());
        u.bind(10, money(value)).bind(11, currency).bindOptional(12, hasClosingRate, closingRate);
        // Invoice numbers start at 1, so 0 can mean that no invoice is linked; the column is then
        // bound to null.
        if (invoice > 0)
            u.bind(13, invoice);
        else
            u.bind(13, nullptr);
        u.bind(14, history).run();
    }

    // A guaranteed allocation returns no earlier and also takes no draw for the 5 % case, because
    // the condition stops at the first operand.
    void costAllocation(int title, Cents value, bool guaranteed)
    {
        // About one advance in twenty has no cost allocation and never shows in the report.
        if (!guaranteed && m_rng.chance(0.05))
            return;
        const int rows = m_rng.chance(0.2) ? 2 : 1;
        const auto parts = split(m_rng, value, rows);
        for (int r = 0; r < rows; ++r) {
            int account;
            const double kind = m_rng.uniform();
            // 9990 to 9998 lies above every code that accounts() creates. About 2 % of the rows
            // get such an account and 4 % an inactive or not enabled one, if there is any; the
            // rest get a financial account.
            if (kind < 0.02)
                account = 9990 + m_rng.below(9); // an account unknown to VELKA_GER.EMPENHO
            else if (kind < 0.06 && !m_otherAccounts.empty())
                account = m_rng.pick(m_otherAccounts);
            else
                account = m_rng.pick(m_financialAccounts);
            // The percentage comes from the cents, so it fits the stored amount: 3000 of 12000
            // gives 25. A value of 0 is written as 100 % to avoid dividing by zero.
            sql::Use(m_insCusto)
                .bind(1, title)
                .bind(2, account)
                .bind(3, value ? 100.0 * double(parts[size_t(r)]) / double(value) : 100.0)
                .bind(4, money(parts[size_t(r)]))
                .run();
        }
    }

    // Returns the key for linking, which is not the printed invoice number. The printed number
    // uses three values per key, so it cannot repeat: key 1 gives 1003 to 1005 and key 2 gives
    // 1006 to 1008.
    int newInvoice(int company, int supplier, const QDate& issue, const QDate& entry, Cents total)
    {
        const int seq = m_nextInvoice++;
        sql::Use(m_insNota)
            .bind(1, seq)
            .bind(2, 1000 + seq * 3 + m_rng.below(3))
            .bind(3, m_rng.chance(0.8) ? "1" : "2")
            .bind(4, company)
            .bind(5, supplier)
            .bind(6, sqlDate(issue))
            .bind(7, sqlDate(entry))
            .bind(8, money(total))
            .run();
        return seq;
    }

    // Entry invoices whose instalments the advance paid.
    void settleByInstalments(const QDate& paid, int company, int supplier, int advance, Cents amount)
    {
        const int invoices = m_rng.chance(0.25) ? 2 : 1;
        const auto perInvoice = split(m_rng, amount, invoices);
        // Each part is what the advance pays of one invoice, and the parts add up to amount.
        for (Cents part : perInvoice) {
            const QDate issue = clampToYear(paid.addDays(m_rng.between(1, 90)));
            const QDate entry = clampToYear(issue.addDays(m_rng.between(0, 4)));
            // The invoice may be larger than what the advance paid of it.
            const Cents total = part + (m_rng.chance(0.3) ? Cents(double(part) * m_rng.uniform()) : 0);
            const int invoice = newInvoice(company, supplier, issue, entry, total);
            // Splits the paid part, not the invoice total. With a total of 15000 and a part of
            // 10000, the instalments add up to 10000 and the other 5000 has no instalment row.
            const auto instalments = split(m_rng, part, m_rng.between(1, 3));
            for (size_t p = 0; p < instalments.size(); ++p) {
                // Instalments count from 1 and fall due 30, 60 and 90 days after entry, which may
                // run into the next year. They point at the advance's own title, and VALOR_PAGO
                // equals VALOR because each is paid in full.
                sql::Use(m_insVencimento)
                    .bind(1, invoice)
                    .bind(2, int(p + 1))
                    .bind(3, sqlDate(entry.addDays(30 * int(p + 1))))
                    .bind(4, money(instalments[p]))
                    .bind(5, advance)
                    .bind(6, money(instalments[p]))
                    .run();
                // Counts instalments, not invoices.
                ++m_documents;
            }
        }
    }

    // Other payable titles of the supplier paid with the advance. The amount paid is
    // in the advance's currency; a title of a foreign advance is sometimes in national
    // currency, its value and its transaction then the amount paid at the day's quotation.
    void settleByTitles(const QDate& paid, int company, int supplier, int advance, int currency, Cents amount)
    {
        const auto parts = split(m_rng, amount, m_rng.between(1, 3));
        for (Cents part : parts) {
            const QDate when = clampToYear(paid.addDays(m_rng.between(1, 100)));
            // Going back up to 20 days from the payment, the title can be older than the advance
            // that pays it.
            const QDate issue = when.addDays(-m_rng.between(0, 20));
            // For a national advance the condition stops before the draw, so only foreign advances
            // use up a random number here.
            const bool national = currency != 1 && m_rng.chance(0.3);
            // A part of 10000 cents at 5.35 becomes a title of 53500 cents. The minimum of one
            // cent matters at low rates: 10 cents at 0.0365 would round to 0.
            const Cents titleValue = national ? std::max<Cents>(1, std::llround(double(part) * rateOn(currency, issue))) : part;
            const int title = newTitle();
            insertTitle(title, company, supplier, QStringLiteral("NF%1").arg(title, 7, 10, QLatin1Char('0')), "N", "A",
                        issue, when, titleValue, national ? 1 : currency, 0.0, true, 0,
                        QStringLiteral("Título pago com adiantamento"));
            costAllocation(title, titleValue, true);
            const int transaction = m_nextTransaction++;
            // The transaction carries the amount in the title's currency, while the payment link
            // below carries part in the advance's currency. The links therefore add up to the
            // settled amount even when some titles are national.
            sql::Use(m_insTransacao).bind(1, transaction).bind(2, title).bind(3, sqlDate(when)).bind(4, money(titleValue)).run();
            sql::Use(m_insPagamento).bind(1, advance).bind(2, title).bind(3, transaction).bind(4, money(part)).run();
            ++m_documents;
        }
    }

    // An occurrence on the advance records its settlement; the date is in the complement.
    void settleByOccurrence(const QDate& paid, int company, int advance)
    {
        const Company& c = companies[size_t(company - 1)];
        const QDate when = clampToYear(paid.addDays(m_rng.between(5, 120)));
        QString complement = when.toString(QStringLiteral("dd/MM/yyyy"));
        if (m_rng.chance(0.25))
            complement += QLatin1Char('.'); // typed with a closing dot; the report drops dots
        // No amount is stored, only the company's settlement code, a date and text. The settled
        // value drawn in advance() therefore matters for this kind only in having to be above 0.
        sql::Use(m_insOcorrencia)
            .bind(1, advance)
            .bind(2, c.settlementOccurrence)
            .bind(3, sqlDate(when))
            .bind(4, QStringLiteral("Acerto do adiantamento conforme conferência de notas fiscais e recibos nº %1")
                         .arg(m_rng.between(100, 9999)))
            .bind(5, complement)
            .run();
        ++m_documents;
    }

    // Adds an occurrence that is not a settlement: codes 10 and 30 are no company's settlement
    // code, and the complement holds no date. It is not counted in m_documents.
    void otherOccurrence(const QDate& paid, int advance)
    {
        const int kind = m_rng.chance(0.5) ? 10 : 30;
        sql::Use(m_insOcorrencia)
            .bind(1, advance)
            .bind(2, kind)
            .bind(3, sqlDate(paid))
            .bind(4, kind == 10 ? QStringLiteral("Vencimento prorrogado a pedido do fornecedor")
                                : QStringLiteral("Valor corrigido"))
            .bind(5, QStringLiteral("sem data"))
            .run();
    }

    // The supplier pays (part of) the advance back through a receivable title, in the
    // advance's currency or, sometimes for a foreign advance, in national currency at
    // the quotation of the receivable's issue date.
    void settleByReimbursement(const QDate& paid, int company, int supplier, int record, int currency, Cents amount)
    {
        const int seq = m_nextReceivable++;
        const QDate issue = clampToYear(paid.addDays(m_rng.between(5, 90)));
        if (currency != 1 && m_rng.chance(0.25)) {
            // Both parameters are overwritten, so the receivable and its receipts below are
            // written in national currency throughout.
            amount = std::max<Cents>(1, std::llround(double(amount) * rateOn(currency, issue)));
            currency = 1;
        }
        const bool foreign = currency != 1;
        // Half of the foreign receivables get a closing rate 1 % above the quotation, rounded to
        // four decimals; the others, and all national ones, are stored with 0.0.
        std::optional<double> rate;
        if (foreign && m_rng.chance(0.5))
            rate = std::round(rateOn(currency, issue) * 1.01 * 1e4) / 1e4;
        sql::Use(m_insReceber)
            .bind(1, seq)
            .bind(2, company)
            .bind(3, supplier)
            .bind(4, QStringLiteral("RS%1").arg(seq, 6, 10, QLatin1Char('0')))
            .bind(5, sqlDate(issue))
            .bind(6, sqlDate(issue.addDays(30)))
            .bind(7, money(amount))
            .bind(8, currency)
            .bind(9, rate.value_or(0.0))
            .run();
        // The link goes to the advance record, not to the advance's title, so record must be a
        // real number. advance() creates one for every kind that ends up here.
        sql::Use(m_insResarcimento).bind(1, record).bind(2, seq).run();
        ++m_documents;
        // Received in full (in one or two receipts), in part, or not yet.
        const double kind = m_rng.uniform();
        // 60 % are received in full, 25 % at 20 to 80 % of the amount, and 15 % not at all; the
        // last group returns before any receipt is written.
        Cents received = amount;
        if (kind >= 0.6)
            received = kind < 0.85 ? Cents(double(amount) * (0.2 + 0.6 * m_rng.uniform())) : 0;
        if (received <= 0)
            return;
        const auto receipts = split(m_rng, received, m_rng.chance(0.3) ? 2 : 1);
        QDate when = issue;
        for (Cents r : receipts) {
            // Counts on from the previous receipt, so a second one is always later than the first.
            // These dates are not limited to the year.
            when = when.addDays(m_rng.between(1, 40));
            sql::Use(m_insRecebimento).bind(1, seq).bind(2, sqlDate(when)).bind(3, money(r)).run();
        }
    }

    // Creates one advance: the draws that describe it, an invoice if the title links to one, the
    // title with its costs, the advance records and finally the settling documents. The title row
    // stores the invoice number and a reimbursement needs the record number, so those steps cannot
    // change places. index only decides which advances fall on the reference date.
    void advance(int index)
    {
        const double companyDraw = m_rng.uniform();
        // The four companies get 40, 30, 20 and 10 % of the advances.
        const int company = companyDraw < 0.4 ? 1 : companyDraw < 0.7 ? 2 : companyDraw < 0.9 ? 3 : 4;
        // Some suppliers get many advances, most a few.
        const double u = m_rng.uniform();
        // Squaring the draw favours low positions: with 100 suppliers a draw of 0.5 gives position
        // 25, so half of the advances go to the first quarter of the list.
        const Supplier& supplier = m_suppliers[size_t(double(m_suppliers.size()) * u * u)];

        // Payment date: mostly this year; some late last year; a few on the reference date itself,
        // so the report's default period (today) shows rows.
        QDate paid;
        // Index 0 always falls on the reference date, so even a small database has one such
        // advance. For last year, 1 October plus 0 to 91 days ends on 31 December.
        const double when = m_rng.uniform();
        if (index % 997 == 0 || when < 0.004)
            paid = m_options.referenceDate;
        else if (when < 0.06)
            paid = QDate(m_year - 1, 10, 1).addDays(m_rng.below(92));
        else
            paid = QDate(m_year, 1, 1).addDays(m_rng.below(QDate(m_year, 1, 1).daysInYear()));
        const QDate issue = paid.addDays(-m_rng.between(0, 5));
        // paid keeps its value even for an unpaid advance, because the advance record still needs
        // a date. Only the title's DATA_BAIXA is left out.
        const bool unpaid = m_rng.chance(0.02);

        const double approvalDraw = m_rng.uniform();
        const char* approval = approvalDraw < 0.03 ? "R" : approvalDraw < 0.05 ? "P" : "A";

        // Currency: mostly national; foreign ones with a closing rate, without one (the
        // quotation of the issue date applies) or, rarely, with no rate recorded at all.
        int currency = 1;
        double closingRate = 0.0;
        bool hasClosingRate = true;
        Cents value;
        if (m_rng.chance(0.15)) {
            currency = m_rng.pick(foreignCurrencies).code;
            // Below 0.5 the rate lies within 1 % of the quotation on the issue date. From 0.5 to
            // 0.98 the 0.0 set above is stored, and beyond that no rate at all.
            const double rateDraw = m_rng.uniform();
            if (rateDraw < 0.5)
                closingRate = std::round(rateOn(currency, issue) * (0.99 + 0.02 * m_rng.uniform()) * 1e4) / 1e4;
            else if (rateDraw > 0.98)
                hasClosingRate = false;
            // An evenly drawn exponent gives many small and few large amounts. Currency 4 ranges
            // from about 442,000 to 8.9 million and is cut to whole units before the factor 100,
            // so it has no decimals; the others range from about 245 to 13,360.
            value = currency == 4 ? Cents(std::exp(13.0 + 3.0 * m_rng.uniform())) * 100
                                  : Cents(std::exp(5.5 + 4.0 * m_rng.uniform()) * 100);
        } else {
            // From about 403 to 162,750 in national currency.
            value = Cents(std::exp(6.0 + 6.0 * m_rng.uniform()) * 100);
        }
        // A minimum of 50.00. The ranges above all start higher, so it takes effect only if one of
        // them is lowered.
        value = std::max<Cents>(value, 5000);

        // Taken before any settling title is created, so an advance has a lower number than the
        // titles it pays.
        const int seq = newTitle();
        int linkedInvoice = 0;

        // The settlement kind decides the rest; the linked invoice is part of the title.
        const double kindDraw = m_rng.uniform();
        enum class Kind {
            None,
            Instalments,
            Titles,
            Occurrence,
            Invoice,
            Reimbursement,
            InstalmentsAndReimbursement,
            TitlesAndReimbursement
        };
        // The limits are cumulative; the shares are 16, 22, 18, 12, 12, 11, 5 and 4 % in the order
        // of the enum.
        Kind kind = kindDraw < 0.16   ? Kind::None
                    : kindDraw < 0.38 ? Kind::Instalments
                    : kindDraw < 0.56 ? Kind::Titles
                    : kindDraw < 0.68 ? Kind::Occurrence
                    : kindDraw < 0.80 ? Kind::Invoice
                    : kindDraw < 0.91 ? Kind::Reimbursement
                    : kindDraw < 0.96 ? Kind::InstalmentsAndReimbursement
                                      : Kind::TitlesAndReimbursement;
        // Overrides the draw instead of skipping it. An advance that was not paid must not have
        // settling documents.
        if (unpaid)
            kind = Kind::None;

        // How far it is settled: fully (to the cent), in part, or barely.
        const double stateDraw = m_rng.uniform();
        // 45 % are settled in full, 40 % at 15 to 95 % and 15 % below 10 %. For a value of 100000
        // and a second draw of 0.5, the middle case gives 55000. The last case can come out as 0.
        const Cents settled = stateDraw < 0.45 ? value
                              : stateDraw < 0.85 ? Cents(double(value) * (0.15 + 0.8 * m_rng.uniform()))
                                                 : Cents(double(value) * 0.1 * m_rng.uniform());

        if (kind == Kind::Invoice) {
            // stateDraw is used a second time for the total: below 0.45 settled equals the value,
            // so the invoice covers the advance exactly or exceeds it by up to 30 %. Otherwise it
            // covers only the settled part.
            const QDate invoiceIssue = clampToYear(paid.addDays(m_rng.between(1, 60)));
            // The invoice may exceed the advance; the report then counts only the advance's value.
            const Cents total = stateDraw < 0.45 && m_rng.chance(0.4) ? value + Cents(double(value) * 0.3 * m_rng.uniform())
                                                                      : std::max<Cents>(1, settled);
            linkedInvoice = newInvoice(company, supplier.code, invoiceIssue,
                                       clampToYear(invoiceIssue.addDays(m_rng.between(0, 3))), total);
            ++m_documents;
        }

        insertTitle(seq, company, supplier.code, QStringLiteral("AD%1").arg(seq, 7, 10, QLatin1Char('0')), "A",
                    approval, issue, unpaid ? QDate() : paid, value, currency, closingRate, hasClosingRate, linkedInvoice,
                    QStringLiteral("Adiantamento a fornecedor"));
        costAllocation(seq, value, false);

        // Advance record: usually one with the title's value; sometimes none; rarely a
        // different recorded amount. Reimbursements need a record; a reimbursed advance is
        // sometimes recorded in two parts, the reimbursement on the first, and rarely the
        // second part is a travel advance (so the whole title is one).
        const bool needsRecord = kind == Kind::Reimbursement || kind == Kind::InstalmentsAndReimbursement
                                 || kind == Kind::TitlesAndReimbursement;
        // 0 means no record. It is passed on only by the reimbursement kinds, for which
        // needsRecord forces a record to be made.
        int record = 0;
        if (needsRecord || !m_rng.chance(0.05)) {
            record = m_nextRecord++;
            const Cents recorded = m_rng.chance(0.01) ? value - Cents(double(value) * 0.1) : value;
            const bool twoParts = needsRecord && m_rng.chance(0.3);
            // Halving cuts off the odd cent and the second part takes the difference: 10001
            // becomes 5000 and 5001.
            const Cents first = twoParts ? std::max<Cents>(1, recorded / 2) : recorded;
            sql::Use(m_insAdiantamento).bind(1, record).bind(2, seq).bind(3, money(first)).bind(4, sqlDate(paid)).run();
            int travelRecord = record;
            if (twoParts && recorded - first > 0) {
                travelRecord = m_nextRecord++;
                sql::Use(m_insAdiantamento)
                    .bind(1, travelRecord)
                    .bind(2, seq)
                    .bind(3, money(recorded - first))
                    .bind(4, sqlDate(paid))
                    .run();
            }
            // With two parts the second is a travel advance in 10 % of cases. With one part it
            // happens in 3 %, and only when no reimbursement is involved.
            if (travelRecord != record ? m_rng.chance(0.1) : !needsRecord && m_rng.chance(0.03)) {
                // The temporary vector lives until the end of the whole statement, run() included,
                // so the reference that pick returns is still valid when it is bound.
                sql::Use(m_insViagem)
                    .bind(1, travelRecord)
                    .bind(2, m_rng.pick(std::vector<QString>{QStringLiteral("Feira Agrishow - Ribeirão Preto"),
                                                             QStringLiteral("Visita técnica - Hannover"),
                                                             QStringLiteral("Cliente - Manaus")}))
                    .bind(3, sqlDate(paid.addDays(3)))
                    .bind(4, sqlDate(paid.addDays(8)))
                    .run();
            }
        }

        if (m_rng.chance(0.04))
            otherOccurrence(paid, seq);

        // A very small settled share can be cut to 0 cents, and then no settling document is
        // written. An invoice linked above is already in place.
        if (settled <= 0)
            return;
        // Invoice needs nothing here, because its row was written before the title.
        switch (kind) {
        case Kind::None:
        case Kind::Invoice:
            break;
        case Kind::Instalments:
            settleByInstalments(paid, company, supplier.code, seq, settled);
            break;
        case Kind::Titles:
            settleByTitles(paid, company, supplier.code, seq, currency, settled);
            break;
        case Kind::Occurrence:
            settleByOccurrence(paid, company, seq);
            break;
        case Kind::Reimbursement:
            settleByReimbursement(paid, company, supplier.code, record, currency, settled);
            break;
        case Kind::InstalmentsAndReimbursement: {
            // The first half is at least one cent, so a settled amount of 1 goes entirely to
            // instalments and the reimbursement is skipped. 5001 gives 2500 and 2501.
            const Cents first = std::max<Cents>(1, settled / 2);
            settleByInstalments(paid, company, supplier.code, seq, first);
            if (settled - first > 0)
                settleByReimbursement(paid, company, supplier.code, record, currency, settled - first);
            break;
        }
        case Kind::TitlesAndReimbursement: {
            // Split in the same way, so the titles and the reimbursement together make up exactly
            // the settled amount.
            const Cents first = std::max<Cents>(1, settled / 2);
            settleByTitles(paid, company, supplier.code, seq, currency, first);
            if (settled - first > 0)
                settleByReimbursement(paid, company, supplier.code, record, currency, settled - first);
            break;
        }
        }
    }

    // Borrowed: the connection must stay open longer than this object, whose statements belong to
    // it.
    sqlite3* m_db;
    Random m_rng;
    DemoOptions m_options;
    int m_year;
    // Owns the statements behind the m_ins pointers below, which are valid only while their
    // entries remain here.
    std::vector<sql::StatementPtr> m_statements;
    sqlite3_stmt* m_insTitulo = nullptr;
    sqlite3_stmt* m_insAdiantamento = nullptr;
    sqlite3_stmt* m_insViagem = nullptr;
    sqlite3_stmt* m_insCusto = nullptr;
    sqlite3_stmt* m_insNota = nullptr;
    sqlite3_stmt* m_insVencimento = nullptr;
    sqlite3_stmt* m_insTransacao = nullptr;
    sqlite3_stmt* m_insPagamento = nullptr;
    sqlite3_stmt* m_insOcorrencia = nullptr;
    sqlite3_stmt* m_insReceber = nullptr;
    sqlite3_stmt* m_insRecebimento = nullptr;
    sqlite3_stmt* m_insResarcimento = nullptr;

    // Indexed by currency code, each list in ascending date order. Slots 0 and 1 stay empty.
    std::array<std::vector<std::pair<QDate, double>>, 5> m_rates;
    std::vector<int> m_financialAccounts;
    std::vector<int> m_otherAccounts;
    int m_accountCount = 0;
    std::vector<Supplier> m_suppliers;
    // This counter and the four after it start at 1, because 0 stands for no invoice and no
    // record.
    qint64 m_nextTitle = 1;
    int m_nextInvoice = 1;
    int m_nextTransaction = 1;
    int m_nextReceivable = 1;
    int m_nextRecord = 1;
    // Counts settling documents: an instalment, a paid title, a settlement occurrence, a linked
    // invoice or a receivable adds one each.
    int m_documents = 0;
};

} // namespace

// Missing parent folders are created, but dir must not hold a database yet, as
// createDatabaseFolder requires. The returned summary includes the generated user names and
// passwords.
DemoSummary generateDemoDatabase(const QString& dir, const DemoOptions& options)
{
    if (!QDir().mkpath(dir))
        sql::raise(QStringLiteral("Cannot create folder %1").arg(dir));

    ConnectionSettings settings;
    settings.user = QStringLiteral("DEMO") + options.userSuffix;
    // The passwords are not drawn from options.seed, unlike the business data written by the
    // Generator.
    settings.password = randomUserPassword();
    settings.rolePassword = randomRolePassword();
    settings.defaultCompany = 1;
    settings.otherUsers = {{QStringLiteral("AUDITOR") + options.userSuffix, randomUserPassword()}};
    settings.administrator = {QString::fromLatin1(AdministratorName) + options.userSuffix, randomUserPassword(), true};

    // DEMO sees three of the four companies; AUDITOR sees them all.
    DatabaseSetup setup;
    // Names and passwords are copied from settings, so the accounts in the database match what the
    // settings file is given. Both lists must contain company 1, the default company set above.
    setup.users = {{settings.user, settings.password, {1, 2, 3}},
                   {settings.otherUsers[0].name, settings.otherUsers[0].password, {1, 2, 3, 4}}};
    setup.rolePassword = settings.rolePassword;
    setup.administrator = settings.administrator;
    setup.hashIterations = options.hashIterations;
    createDatabaseFolder(dir, setup);

    // One connection with every schema attached, one transaction, prepared inserts.
    const sql::Connection db = sql::open(QStringLiteral(":memory:"), true);
    // The connection's main database lives in memory and stores no data of its own; the real files
    // are attached under their schema names, which lets the SQL above address tables such as
    // VELKA_FIN.TITULO_PAGAR.
    attachSchemas(db.get(), dir);
    // Turns off waiting for the disk, schema by schema, to speed up the inserts; a power failure
    // meanwhile could damage the files. It has to come before BEGIN, since SQLite does not change
    // this setting inside a transaction.
    for (const QString& schema : schemaNames())
        sql::exec(db.get(), "PRAGMA " + schema.toLatin1() + ".synchronous = OFF");
    // One transaction avoids a commit for every insert. If run() throws, COMMIT is not reached and
    // none of the generated rows are kept.
    sql::exec(db.get(), "BEGIN");
    // The Generator is a temporary, so its prepared statements are released at the end of this
    // line, before the commit and before the connection closes.
    DemoSummary summary = Generator(db.get(), options).run();
    sql::exec(db.get(), "COMMIT");

    // Written only after the commit, so a run that failed while filling the database leaves no
    // settings file.
    writeSettingsFile(dir, settings);
    // Comes last, when the database files and the settings file are all in place.
    restrictToOwner(dir);
    summary.settings = settings;
    return summary;
}

} // namespace velka::erp
