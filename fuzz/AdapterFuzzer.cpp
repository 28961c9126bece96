// The Oracle dialect adapter on any text: translate, then compile every
// translated statement on an embedded ERP connection with the role enabled (the
// authorizer sees each one), and the branches of its UNION ALL as the engine cuts
// them to run side by side. Nothing is ever executed.
#include "erp/AccessStore.h"
#include "erp/ErpDriver.h"
#include "tests/support/TestFixture.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/OracleAdapter.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/UnionSplit.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Target {
    velka::erp::TestDatabase fixture;
    velka::erp::DirectConnection connection;
    std::unique_ptr<velka::db::OracleAdapter> adapter;

    Target()
        : connection(velka::erp::openDirect(fixture.connectionParams()))
    {
        connection.session->setRole(QString::fromLatin1(velka::erp::ErpRole), fixture.settings().rolePassword);
        adapter = std::make_unique<velka::db::OracleAdapter>(connection.session.get());
        // The ERP's date columns, as a connection of the engine finds them.
        adapter->setDateColumns({QStringLiteral("DATA"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("DATA_VENCIMENTO"),
                                 QStringLiteral("DATA_BAIXA"), QStringLiteral("DATA_ADIANTAMENTO")});
    }
};

Target& target()
{
    static Target t;
    return t;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    target();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Target& t = target();
    velka::db::Translation translation;
    try {
        translation = t.adapter->translateText(text);
    } catch (const velka::db::EDatabaseError&) {
        return 0;
    }
    auto compile = [&](const QByteArray& sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v3(t.connection.db.get(), sql.constData(), int(sql.size()), 0, &stmt, nullptr);
        sqlite3_finalize(stmt);
    };
    // '?' written in the text itself stays as it is, without a bind slot.
    const auto markersIn = [](const QString& sql) {
        size_t markers = 0;
        for (const velka::db::sql::Token& token : velka::db::sql::tokenize(sql))
            markers += token.isSymbol("?") ? 1 : 0;
        return markers;
    };
    size_t written = translation.statements.empty() ? 0 : markersIn(text);
    // A character beyond 16 bits is two halves to the lexer, and a half alone turns
    // into '?' in UTF-8: such a text is left out of the count.
    const bool halves = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    for (const auto& statement : translation.statements) {
        // One bind slot for each marker the adapter wrote, whatever the rewrites moved.
        const size_t markers = markersIn(QString::fromUtf8(statement.sql));
        if (!halves && (markers < statement.binds.size() || markers - statement.binds.size() > written))
            __builtin_trap();
        written -= std::min(written, markers - std::min(markers, statement.binds.size()));
        compile(statement.sql);
        if (const auto split = velka::db::splitUnionAll(statement)) {
            // Every bind slot lands in exactly one piece.
            size_t binds = split->headBinds.size() + split->tailBinds.size();
            for (const auto& branch : split->branches) {
                binds += branch.binds.size();
                compile(branch.sql);
            }
            if (binds != statement.binds.size() || split->branches.size() < 2)
                __builtin_trap();
            compile(split->outer("DUAL").sql);
        }
    }
    return 0;
}
