// The export dialog and the export routines of the printable report window:
// driven as a user would (path, format, "&Salvar"), with the message boxes
// answered by the tests and the spreadsheet opener replaced, the files read back.
#include "QueryFixture.h"
#include "XlsxReader.h"

#include "forms/C_Print_Form5.h"
#include "forms/CreateForm.h"
#include "forms/SpreadsheetOpener.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/core/Exceptions.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/xlsx/XlsxWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace velka;
using namespace velka::forms;
using velka::ui::MessageRequest;
using velka::ui::MsgButtons;
using velka::ui::MsgIcon;
using velka::ui::MsgResult;
using velka::xlsx::test::readWorkbook;

namespace {

// The message texts are compared exactly, so the blank before the CR LF counts as well.
const QString kAskToOpen = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString kDone = QStringLiteral(".:: Processo Concluído ::.");
const QString kFailed =
    QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
const QString kNoPath = QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
const QString kOverwrite = QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExported = QStringLiteral("Relatório exportado com sucesso");
const QString kCannotOpen = QStringLiteral(
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!");

// The smallest report that proves both kinds of output: a fixed title, and a detail line that
// prints NOME for each row. The name ppDBPipeline1 must match the one ExportSetup connects, or the
// detail has no data source.
const char* const kLayout = R"(report ppTeste {
  data ppDBPipeline1
  title ppTitleBand1 height=20 {
    label ppLabel1 10 5 150 8 "Adiantamentos exportados"
  }
  detail ppDetailBand1 height=6 {
    text ppDBText1 10 0 60 5 field=NOME
  }
}
)";

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.read(1 << 20)) : QStringLiteral("<none>");
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper, and the
// calling test goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Returns the PDF's text from standard output, or an empty string if the program cannot start, so
// that a search in it simply fails.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// processEvents alone does not carry out deferred deletes posted at the test's level, so they are
// sent explicitly first; the remaining events follow.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Records what the opener was asked to open; nothing is started.
struct RecordingLauncher {
    QStringList opened;
    // The answer that both launch callbacks give. False plays a computer on which nothing can open
    // the file.
    bool starts = false;
    SpreadsheetLauncher previous;
    RecordingLauncher()
    {
        // Only the first callback, which gets a URL, records the path; the second, which gets a
        // program and its arguments, just answers. Both keep a pointer to this object, so the
        // earlier launcher must be restored before it goes.
        previous = setSpreadsheetLauncher({[this](const QUrl& url) {
                                               opened << url.toLocalFile();
                                               return starts;
                                           },
                                           [this](const QString&, const QStringList&) { return starts; }});
    }
    ~RecordingLauncher() { setSpreadsheetLauncher(previous); }
};

struct ScopedRowHook {
    // setRowHook returns the hook it replaces, which is kept and put back on leaving the scope,
    // also when an export throws in between.
    explicit ScopedRowHook(xlsx::testhooks::RowHook hook) : previous(xlsx::testhooks::setRowHook(std::move(hook))) {}
    ~ScopedRowHook() { xlsx::testhooks::setRowHook(std::move(previous)); }
    xlsx::testhooks::RowHook previous;
};

// A report window with a query and a report to hand to the export dialog.
struct ExportSetup {
    xlsx::test::QueryFixture fx;
    std::unique_ptr<db::TQuery> query;
    std::unique_ptr<report::Report> report = report::Report::parse(QString::fromUtf8(kLayout));
    // Created through createForm and released through the application, so this pointer does not
    // own it.
    TF_Print_Form5* window = createForm<TF_Print_Form5>();
    QTemporaryDir dir;
    RecordingLauncher launcher;

    // Reads from `query` and is declared after it, so it is destroyed first.
    std::unique_ptr<report::QueryPipeline> pipeline;

    ExportSetup()
    {
        fx.insertSampleRows();
        query = fx.sampleQuery();
        pipeline = std::make_unique<report::QueryPipeline>(*query);
        report->setDataPipeline(QStringLiteral("ppDBPipeline1"), pipeline.get());
    }
    ~ExportSetup()
    {
        // Done in the destructor's body, while the query, report and launcher still exist; the
        // flush then carries out deletes that were only posted.
        Application::instance().free(window);
        flushDeferredDeletes();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Opens the dialog through exportar_relatorio and runs script on it once it
    // shows (its creation lets pending events run, so the script waits for it).
    void runDialog(const std::function<void(TF_RelatorioExportar&)>& script)
    {
        // exportar_relatorio blocks until the dialog closes, so the script has to run from a timer
        // inside that modal loop.
        bool ran = false;
        QTimer poll;
        int attempts = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TF_RelatorioExportar*>(QApplication::activeModalWidget());
            if (!dialog) {
                // With a tick every 10 ms, 500 attempts are about five seconds. After that another
                // modal window, if there is one, is closed so that the blocked call below can
                // return and the test fails instead of hanging.
                if (++attempts > 500) {
                    poll.stop();
                    ADD_FAILURE() << "the export dialog did not show";
                    if (QWidget* other = QApplication::activeModalWidget())
                        other->close();
                }
                return;
            }
            // Stopped before the script, because the script can run event loops of its own, for
            // example in the file dialog, and another tick would then start it a second time.
            poll.stop();
            ran = true;
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)); // focus moves only in the active window
            script(*dialog);
            // Ends the modal loop. It runs even after a failed assertion in the script, since that
            // only leaves the script's own function.
            dialog->B_Sair->click();
        });
        poll.start(10);
        // The 3 arrives in the dialog as NumeroTotalColunas, which the first test checks.
        window->exportar_relatorio(query.get(), report.get(), 3);
        poll.stop();
        // The dialog is released with a deferred delete; after this flush callers can check that
        // it is gone.
        flushDeferredDeletes();
        // Catches a call that returned without the script having run, in which case the checks
        // inside it were never made.
        EXPECT_TRUE(ran);
    }
};

// "&Salvar" with this path and format text.
void save(TF_RelatorioExportar& dialog, const QString& path, const QString& format = QStringLiteral("Excel"))
{
    // The format is given as text, not as an index, so a test can also enter something that is not
    // in the list. B_Localiza is the button captioned "&Salvar".
    dialog.caminho->setText(path);
    dialog.cxComboFormaExportar->setCurrentText(format);
    dialog.B_Localiza->click();
}

} // namespace

TEST(ExportDialog, OpensWithExcelChosenAndAHiddenWindowOfItsOwnThatGoesWithIt)
{
    ExportSetup env;
    // These watch the two windows without keeping them alive and turn null when the windows are
    // destroyed.
    QPointer<TF_RelatorioExportar> dialogSeen;
    QPointer<TF_Print_Form5> helperSeen;
    env.runDialog([&](TF_RelatorioExportar& dialog) {
        dialogSeen = &dialog;
        helperSeen = dialog.F_Print_Form5;
        EXPECT_EQ(dialog.objectName(), QStringLiteral("F_RelatorioExportar"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Exportar"));
        EXPECT_EQ(dialog.Q_Registro, env.query.get());
        EXPECT_EQ(dialog.ppRelatorio, env.report.get());
        EXPECT_EQ(dialog.NumeroTotalColunas, 3);
        ASSERT_EQ(dialog.cxComboFormaExportar->count(), 2);
        EXPECT_EQ(dialog.cxComboFormaExportar->itemText(0), QStringLiteral("Excel"));
        EXPECT_EQ(dialog.cxComboFormaExportar->itemText(1), QStringLiteral("PDF"));
        EXPECT_EQ(dialog.formatIndex(), 0);
        EXPECT_EQ(dialog.B_Localiza->text(), QStringLiteral("&Salvar"));
        EXPECT_FALSE(dialog.b_detalhe->isVisible());
        EXPECT_FALSE(dialog.b_imprime->isVisible());
        EXPECT_FALSE(dialog.b_grafico->isVisible());
        EXPECT_TRUE(dialog.B_Sair->isVisible());
        ASSERT_NE(dialog.F_Print_Form5, nullptr);
        EXPECT_NE(dialog.F_Print_Form5, env.window) << "the exports never run on the calling window";
        EXPECT_EQ(dialog.F_Print_Form5->objectName(), QStringLiteral("F_Print_Form5"));
        EXPECT_FALSE(dialog.F_Print_Form5->isVisible());
    });
    EXPECT_TRUE(dialogSeen.isNull()) << "the dialog is released when it closes";
    EXPECT_TRUE(helperSeen.isNull()) << "and its hidden window with it";
}

TEST(ExportDialog, SaveWithoutAPathAsksForOneAndWritesNothing)
{
    ExportSetup env;
    ui::ScopedMessageResponder answers;
    env.runDialog([&](TF_RelatorioExportar& dialog) {
        // Moves the focus away from the path field first; otherwise the last check could pass just
        // because the focus was there from the start.
        dialog.cxComboFormaExportar->setFocus();
        save(dialog, QString());
        // Checked inside the script, because the focus can only be read while the dialog is open.
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text, kNoPath);
        EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Information);
        EXPECT_EQ(QApplication::focusWidget(), dialog.caminho);
    });
    EXPECT_TRUE(QDir(env.dir.path()).isEmpty());
}

TEST(ExportDialog, ExcelExportsTwiceInOneDialogGrowTheWorkbookAndKeepTheDataInTheFirstSheet)
{
    ExportSetup env;
    ui::ScopedMessageResponder answers(MsgResult::No);
    env.runDialog([&](TF_RelatorioExportar& dialog) {
        // Both exports use the same dialog and so the same hidden window, whose workbook carries
        // over from one to the next.
        save(dialog, env.path(QStringLiteral("primeira")));
        save(dialog, env.path(QStringLiteral("segunda.xlsx")));
    });

    ASSERT_EQ(answers.shown().size(), 2u);
    for (const MessageRequest& r : answers.shown()) {
        EXPECT_EQ(r.text, kAskToOpen);
        EXPECT_EQ(r.caption, kDone);
        EXPECT_EQ(r.icon, MsgIcon::Question);
        EXPECT_EQ(r.buttons, MsgButtons::YesNo);
    }
    EXPECT_TRUE(env.launcher.opened.isEmpty()) << "No opens nothing";

    // The typed path is written as it is, without an extension.
    const auto first = readWorkbook(env.path(QStringLiteral("primeira")));
    // The workbook starts with one sheet and each export appends one, so the first file has 1 + 1
    // = 2 sheets and the second has 3. The data stays in the first sheet and the added ones are
    // empty.
    EXPECT_EQ(first.sheets.size(), 2);
    const auto second = readWorkbook(env.path(QStringLiteral("segunda.xlsx")));
    ASSERT_EQ(second.sheets.size(), 3);
    EXPECT_EQ(second.sheets[0].name, QStringLiteral("Relatório"));
    EXPECT_EQ(second.sheets[0].at(QStringLiteral("A1")).text, QStringLiteral("VALOR"));
    EXPECT_EQ(second.sheets[0].lastRow, 4) << "the query was read from its first row again";
    EXPECT_TRUE(second.sheets[1].cells.isEmpty());
    EXPECT_TRUE(second.sheets[2].cells.isEmpty());
}

TEST(ExportDialog, AnsweringYesOpensTheSpreadsheetOrWarnsWhenNothingCan)
{
    // Each round gets its own folder, dialog and launcher, so the second does not see the messages
    // or paths of the first.
    for (const bool starts : {true, false}) {
        ExportSetup env;
        env.launcher.starts = starts;
        ui::ScopedMessageResponder answers(MsgResult::Yes);
        env.runDialog([&](TF_RelatorioExportar& dialog) { save(dialog, env.path(QStringLiteral("abrir.xlsx"))); });

        // The file is passed to the opener once in both rounds. Whether it started only decides if
        // a warning follows the question.
        EXPECT_EQ(env.launcher.opened, QStringList{env.path(QStringLiteral("abrir.xlsx"))});
        if (starts) {
            EXPECT_EQ(answers.shown().size(), 1u);
        } else {
            ASSERT_EQ(answers.shown().size(), 2u);
            // The question comes first and the warning second, so a failure to open is reported
            // only after the user agreed to open.
            EXPECT_EQ(answers.shown()[1].text, kCannotOpen);
            EXPECT_EQ(answers.shown()[1].caption, QStringLiteral(".:: Advertência ::."));
            EXPECT_EQ(answers.shown()[1].icon, MsgIcon::Warning);
            EXPECT_EQ(readWorkbook(env.path(QStringLiteral("abrir.xlsx"))).sheets.size(), 2) << "the file remains";
        }
    }
}

TEST(ExportDialog, FailedExcelExportShowsTheMessageAndKeepsTheEarlierFile)
{
    ExportSetup env;
    const QString target = env.path(QStringLiteral("relatorio.xlsx"));
    writeFile(target, "the earlier file");
    ui::ScopedMessageResponder answers(MsgResult::No);
    env.runDialog([&](TF_RelatorioExportar& dialog) {
        {
            // Throws while row 2 of the first sheet is being written, in the middle of the export.
            // The inner scope removes the hook again, so the two later saves run without it.
            ScopedRowHook failing([](int sheet, int row) {
                if (sheet == 0 && row == 2)
                    throw Exception(QStringLiteral("disk full"));
            });
            save(dialog, target);
        }
        save(dialog, env.path(QStringLiteral("sem/pasta.xlsx"))); // a folder that does not exist
        // This save meets an existing file, yet the only message is the question about opening:
        // the dialog's Excel export replaces a file without asking, unlike its PDF export.
        save(dialog, target);                                     // and the dialog still works
    });

    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].text, kFailed);
    EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Information);
    EXPECT_EQ(answers.shown()[1].text, kFailed);
    EXPECT_EQ(answers.shown()[2].text, kAskToOpen);
    // Hidden entries are listed too, so a temporary file left behind by a failed export would show
    // up here.
    EXPECT_EQ(QDir(env.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("relatorio.xlsx")});
    const auto book = readWorkbook(target);
    // One sheet at the start plus three saves makes 4, although two of them failed. The data in
    // the first sheet is complete again after the last save.
    EXPECT_EQ(book.sheets.size(), 4) << "every export appends a worksheet, also the failed ones";
    EXPECT_EQ(book.sheets[0].lastRow, 4);
}

TEST(ExportDialog, PdfGetsTheExtensionAppendedWhateverThePathEndsWith)
{
    struct Case {
        const char* name;
        QString typed;
        QString format;
        QString written;
    };
    // The extension is added to the typed path without looking at its end, so relatorio.pdf
    // becomes relatorio.pdf.pdf. The format is matched without regard to case, and a text that
    // matches no item, such as "Planilha", also leads to a PDF.
    const Case cases[] = {
        {"plain path", QStringLiteral("relatorio"), QStringLiteral("PDF"), QStringLiteral("relatorio.pdf")},
        {"path with an extension", QStringLiteral("relatorio.xlsx"), QStringLiteral("PDF"), QStringLiteral("relatorio.xlsx.pdf")},
        {"already ends in .pdf", QStringLiteral("relatorio.pdf"), QStringLiteral("PDF"), QStringLiteral("relatorio.pdf.pdf")},
        {"format typed in lower case", QStringLiteral("minusculo"), QStringLiteral("pdf"), QStringLiteral("minusculo.pdf")},
        {"format text that names no item", QStringLiteral("outro"), QStringLiteral("Planilha"), QStringLiteral("outro.pdf")},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the listing below can require that exactly one file was
        // written, under the expected name.
        ExportSetup env;
        ui::ScopedMessageResponder answers(MsgResult::Yes);
        env.runDialog([&](TF_RelatorioExportar& dialog) { save(dialog, env.path(c.typed), c.format); });

        const QString written = env.path(c.written);
        EXPECT_EQ(QDir(env.dir.path()).entryList(QDir::Files), QStringList{c.written}) << c.name;
        const QString text = pdfText(written);
        // The first phrase is the layout's title and the second comes from a sample row, so both
        // the fixed part and the data must have reached the PDF.
        EXPECT_TRUE(text.contains(QStringLiteral("Adiantamentos exportados")) && text.contains(QStringLiteral("Ação & cia")))
            << c.name;
        ASSERT_EQ(answers.shown().size(), 1u) << c.name;
        EXPECT_EQ(answers.shown()[0].text, kExported);
        EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Information);
        // The report keeps the settings of the export.
        EXPECT_EQ(env.report->deviceType(), report::DeviceType::PDFFile);
        EXPECT_EQ(env.report->textFileName(), written);
        EXPECT_FALSE(env.report->showPrintDialog());
    }
}

TEST(ExportDialog, ExistingPdfIsReplacedOnlyWhenTheUserAgrees)
{
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        ExportSetup env;
        const QString target = env.path(QStringLiteral("relatorio.pdf"));
        // The file has the final name, while the dialog below gets the path without ".pdf". The
        // question must therefore be asked about the name after the extension is added.
        writeFile(target, "the earlier file");
        // Gives the same answer to every box. In the Yes round it answers the question about
        // overwriting and then also the success message.
        ui::ScopedMessageResponder answers(answer);
        env.runDialog([&](TF_RelatorioExportar& dialog) {
            save(dialog, env.path(QStringLiteral("relatorio")), QStringLiteral("PDF"));
        });

        ASSERT_FALSE(answers.shown().empty());
        EXPECT_EQ(answers.shown()[0].text, kOverwrite);
        EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(answers.shown()[0].buttons, MsgButtons::YesNo);
        // After No the earlier contents must be untouched; after Yes the file has to be a readable
        // PDF with the report's title.
        if (answer == MsgResult::No) {
            EXPECT_EQ(answers.shown().size(), 1u) << "nothing else happens";
            EXPECT_EQ(readFile(target), QStringLiteral("the earlier file"));
        } else {
            ASSERT_EQ(answers.shown().size(), 2u);
            EXPECT_EQ(answers.shown()[1].text, kExported);
            EXPECT_TRUE(pdfText(target).contains(QStringLiteral("Adiantamentos exportados")));
        }
    }
}

TEST(ExportDialog, FolderButtonPutsTheChosenFileWithItsDefaultExtensionIntoThePath)
{
    ExportSetup env;
    ui::ScopedMessageResponder answers(MsgResult::Yes);
    // Clicking the folder button blocks in the file dialog, so the action is queued beforehand and
    // runs inside that dialog's loop. It is captured by copy, because the timer runs it later.
    const auto pick = [](TF_RelatorioExportar& dialog, const std::function<void(QFileDialog&)>& action) {
        QTimer::singleShot(0, [&dialog, action] {
            QFileDialog* files = dialog.SaveDialog1;
            if (!files->isVisible()) {
                ADD_FAILURE() << "the save dialog is not showing";
                return;
            }
            action(*files);
        });
        dialog.b_arquivo->click();
    };
    env.runDialog([&](TF_RelatorioExportar& dialog) {
        pick(dialog, [&](QFileDialog& files) {
            files.selectFile(env.path(QStringLiteral("escolhido")));
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog&>(files).accept(); // QFileDialog hides it
        });
        // The chosen name had no extension; Excel is the selected format and ".xlsx" is added. The
        // field shows the path with the platform's separators, so the expected value is converted
        // too.
        EXPECT_EQ(dialog.caminho->text(), QDir::toNativeSeparators(env.path(QStringLiteral("escolhido.xlsx"))));
        pick(dialog, [](QFileDialog& files) { files.reject(); });
        EXPECT_EQ(dialog.caminho->text(), QDir::toNativeSeparators(env.path(QStringLiteral("escolhido.xlsx"))))
            << "cancelling keeps the path";
        // Changing the format afterwards leaves the path as it is, so the PDF export adds its
        // extension to "escolhido.xlsx", giving escolhido.xlsx.pdf.
        dialog.cxComboFormaExportar->setCurrentIndex(1);
        dialog.B_Localiza->click();
    });
    EXPECT_EQ(QDir(env.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("escolhido.xlsx.pdf")});
}

TEST(CellByCellExport, AsksBeforeReplacingAFileAndReportsSuccess)
{
    struct Case {
        const char* name;
        bool existing;
        MsgResult answer;
        QStringList messages;
        bool written;
    };
    // `messages` lists the boxes in order of appearance and `written` says whether the workbook is
    // expected. A new file is never asked about; after No nothing follows the question, and after
    // Yes the success message does.
    const Case cases[] = {
        {"new file", false, MsgResult::Yes, {kExported}, true},
        {"existing file, No", true, MsgResult::No, {kOverwrite}, false},
        {"existing file, Yes", true, MsgResult::Yes, {kOverwrite, kExported}, true},
    };
    for (const Case& c : cases) {
        ExportSetup env;
        const QString target = env.path(QStringLiteral("celulas.xlsx"));
        if (c.existing)
            writeFile(target, "the earlier file");
        ui::ScopedMessageResponder answers(c.answer);
        // Called directly on the report window, without the dialog. Unlike the dialog's Excel
        // export, this one asks before it replaces a file and does not offer to open it.
        env.window->exportar_excel(*env.query, target, 0);

        QStringList texts;
        for (const MessageRequest& r : answers.shown())
            texts << r.text;
        EXPECT_EQ(texts, c.messages) << c.name;
        if (c.written) {
            const auto book = readWorkbook(target);
            // Just one sheet here, because this export appends no empty sheet as the dialog's
            // export does.
            ASSERT_EQ(book.sheets.size(), 1) << c.name;
            EXPECT_EQ(book.sheets[0].at(QStringLiteral("A1")).text, QStringLiteral("VALOR")) << c.name;
            EXPECT_EQ(book.sheets[0].lastRow, 4) << c.name;
        } else {
            EXPECT_EQ(readFile(target), QStringLiteral("the earlier file")) << c.name;
        }
    }
}

TEST(CellByCellExport, FailureReachesTheCallerWithoutAMessage)
{
    ExportSetup env;
    ui::ScopedMessageResponder answers;
    // The folder "sem" does not exist, so the file cannot be created. The dialog turns the same
    // failure into a message, but here the caller has to handle the exception.
    EXPECT_THROW(env.window->exportar_excel(*env.query, env.path(QStringLiteral("sem/pasta.xlsx")), 0), Exception);
    EXPECT_TRUE(answers.shown().empty());
    // Qt keeps override cursors on a stack, and a null result means that it is empty: the wait
    // cursor was taken off although the export left by an exception.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor is restored";
}
