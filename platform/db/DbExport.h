#pragma once
// What the engine library (libvelka_db.so) shows to the programs and the plug-in
// that load it. The library is built with hidden visibility: only what is marked
// here is exported, so its internals stay its own and can change freely.
//
// VELKA_DB_EXPORT marks the engine's interface: the classes and functions of its
// public headers (Engine.h, TDatabase.h, TQuery.h, Fields.h, Params.h,
// QueryTableModel.h, DatabaseError.h, EmbeddedDriver.h, StatementProgress.h,
// PgDialectSql.h, and the tokenizer of SqlLexer.h).
//
// VELKA_DB_TEST_EXPORT marks internals that the tests, benchmarks and fuzz
// drivers reach into (the dialect adapter, the connection, the test seams). It
// exports them only in a build with tests (VELKA_BUILD_TESTS, which defines
// VELKA_DB_TEST_EXPORTS); elsewhere it is empty and they stay hidden.
#include <QtCore/qglobal.h>

#if defined(VELKA_DB_BUILDING)
#  define VELKA_DB_EXPORT Q_DECL_EXPORT
#else
#  define VELKA_DB_EXPORT Q_DECL_IMPORT
#endif

#if defined(VELKA_DB_TEST_EXPORTS)
#  define VELKA_DB_TEST_EXPORT VELKA_DB_EXPORT
#else
#  define VELKA_DB_TEST_EXPORT
#endif
