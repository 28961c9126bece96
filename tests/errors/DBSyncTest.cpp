// After DBSync, an error raised in any window's handler reaches the error
// window's Translate; a silent abort reaches nothing.
#include "errors/ModalRun.h"
#include "errors/U_Erro.h"
#include "erp/ErpDriver.h"
#include "tests/support/TestFixture.h"
#include "forms/C_Form5.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/LibraryState.h"
#include "plugin/SessionHandoff.h"
#include "datamodule/U_Datamodule_Library.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velka;

namespace {

// A form whose exit-button handler runs whatever the test puts in `action`, so that a click on
// B_Sair raises the chosen error inside a real handler. Set `action` before clicking, since
// calling an empty std::function throws std::bad_function_call instead.
class FailingWindow : public forms::TF_Single_Form5 {
public:
    std::function<void()> action;
    void B_SairClick(QObject*) override { action(); }
};

} // namespace

TEST(DBSyncInstallsTranslate, HandlerErrorsReachTheErrorWindowAndAbortsDoNot)
{
    erp::registerErpDriver();
    erp::TestDatabase fx;
    // Pairs the code ORA-02292 with the text expected in the memo; the error raised below carries
    // that code followed by more detail.
    fx.exec(QStringLiteral("INSERT INTO VELKA.MENSAGEM_ERRO (SEQUENCIA, PADRAO, MENSAGEM) VALUES (1, 'ORA-02292', 'Registro em uso.')"));
    const db::DbHandle handle = fx.openHandle();
    QTemporaryDir programDir;
    auto module = std::make_unique<TDataModule_Library>(TDataModule_Library::Options{programDir.path()});
    DataModule_Library = module.get();
    setLibraryState(LibraryState::Loaded);
    auto window = std::make_unique<errors::TF_Erro>();
    // The global is a plain pointer and `window` stays the owner, so it has to be cleared again
    // before the window is destroyed.
    F_Erro = window.get();

    QStringList shown;
    // Stands in for the modal wait: it notes the memo text at the moment of showing and accepts at
    // once, so the click returns without a user.
    const errors::ScopedModalRunner runner([&](QDialog& dialog) {
        shown << qobject_cast<errors::TF_Erro*>(&dialog)->Memo1->toPlainText();
        return int(QDialog::Accepted);
    });
    DBSync(handle);

    FailingWindow form;
    form.action = [] { throw db::EDatabaseError(QStringLiteral("ORA-02292: integrity constraint violated - child record found")); };
    form.B_Sair->click();
    form.action = [] { Abort(); };
    form.B_Sair->click();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Registro em uso.")});
    EXPECT_EQ(window->sMensagemTecnica, QStringLiteral("ORA-02292: integrity constraint violated - child record found"));

    // The handler goes first, so that no later error can be sent to the window once the globals
    // are cleared.
    Application::instance().resetErrorHandler();
    F_Erro = nullptr;
    setLibraryState(LibraryState::Exited);
    DataModule_Library = nullptr;
    module.reset();
}
