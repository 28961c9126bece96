/*
 * Gives each test a new database, an error window and a modal runner that accepts dialogs at once.
 * A dialog shown during a test passes through record, which stores it in `shown` and then calls
 * onShow, where the test can inspect the open dialog or throw. Statements run either directly on
 * the embedded database through `fixture` or through a TQuery that finds `database` by its name,
 * so the second way works only while that connection exists.
 */
#pragma once
// A fresh embedded ERP database with the "Data_Base" component connected, the
// error window, and a modal show that records the windows instead of waiting.
#include "errors/ModalRun.h"
#include "errors/U_Erro.h"
#include "erp/ErpDriver.h"
#include "tests/support/TestFixture.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace velka::errors::testing {

// The QPointer turns null once the dialog is destroyed, which lets a test check its release; the
// class name and memo are copied because they must outlive it.
struct Shown {
    QPointer<QDialog> window;
    QString className;
    QString memo; // the error window's memo at the moment it was shown
};

class ErrorsTest : public ::testing::Test {
protected:
    ErrorsTest()
        : runner([this](QDialog& window) { return record(window); })
    {
        erp::registerErpDriver();
        fixture = std::make_unique<erp::TestDatabase>();
        database = fixture->openDatabase(QStringLiteral("Data_Base"));
        window = std::make_unique<TF_Erro>();
    }
    ~ErrorsTest() override
    {
        // Dialogs released with a deferred delete wait for an event loop that a test does not run.
        // Sending those events here destroys them while the error window and the connection still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        database.reset();
    }

    // The entry is stored before onShow runs, so `shown` counts the dialog even when onShow
    // throws.
    int record(QDialog& dialog)
    {
        Shown s{&dialog, QString::fromLatin1(dialog.metaObject()->className()), QString()};
        if (auto* erro = qobject_cast<TF_Erro*>(&dialog))
            s.memo = erro->Memo1->toPlainText();
        shown.push_back(s);
        if (onShow)
            onShow(dialog);
        return QDialog::Accepted;
    }

    // Runs a statement on the database through the engine.
    void sql(const QString& text)
    {
        db::TQuery q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(text);
        q.ExecSQL();
    }
    // The single value of a SELECT.
    QVariant scalar(const QString& text)
    {
        db::TQuery q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(text);
        q.Open();
        return q.Fields(0).AsVariant();
    }
    // The id also serves as the day, the key and the document number: id 2 gives 2024-03-02, CHAVE
    // 2 and DOC2. Keep it between 1 and 9, or the date text is no longer valid. An empty user is
    // stored as NULL.
    void addPending(int id, int company, const QString& description, const QString& user = QString())
    {
        fixture->exec(QStringLiteral("INSERT INTO VELKA_FIS.INCONSISTENCIA_PENDENTE "
                                     "(ID_INCONSISTENCIA, USUARIO, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                     "VALUES (%1, %2, %3, '2024-03-0%1 00:00:00', %1, 'NF', 'DOC%1', '%4')")
                          .arg(id)
                          .arg(user.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + user + QLatin1Char('\''))
                          .arg(company)
                          .arg(description));
    }

    std::unique_ptr<erp::TestDatabase> fixture;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<TF_Erro> window;
    std::vector<Shown> shown;
    std::function<void(QDialog&)> onShow;
    // Declared last, so it is destroyed before `shown` and `onShow`, which its callback uses.
    ScopedModalRunner runner;
};

} // namespace velka::errors::testing
