/*
 * Shows application errors to the user in readable form. installTranslate hooks a TF_Erro window
 * into the application's error handler, which passes exceptions to Translate. Without the
 * accounting mark in the message, the database turns it into a friendly text, shown here in the
 * session's language; with the mark, the recorded inconsistencies appear in a window of their own.
 * The raw message is kept in sMensagemTecnica, from which the copy command builds its report. The
 * same window serves one error after another.
 */
#include "errors/U_Erro.h"

#include "datamodule/DatabaseName.h"
#include "errors/ErroPictures.h"
#include "errors/ModalRun.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/C_Global_Form5.h"
#include "forms/CreateForm.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include "ui_U_Erro.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>

namespace velka {
errors::TF_Erro* F_Erro = nullptr;
}

namespace velka::errors {

namespace {

const QString& kDatabaseName = velka::kDataBaseName;
// A message containing this text takes the accounting path in Translate.
const QString kAccountingMark = QStringLiteral("CTB_ONLINE");
const QString kCrLf = QStringLiteral("\r\n");

// The friendly texts the ERP ships in VELKA.MENSAGEM_ERRO, and the routine's
// generic one: the window shows them in the session's language. A text of the
// database that is not here shows as the database has it.
const char* const kFriendlyTexts[] = {
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "Não foi possível concluir a operação. Use \"Copiar informações técnicas\" e envie o texto ao suporte."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "Este registro já está cadastrado. Verifique os dados informados."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "Usuário ou senha do banco de dados inválidos."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "A senha da permissão de acesso ao sistema é inválida. Contate o administrador."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "O usuário não tem a permissão de acesso ao sistema. Contate o administrador."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "Acesso negado: a permissão de acesso ao sistema não está habilitada nesta conexão."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "Um campo obrigatório não foi informado."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "Uma data está em formato inválido. Use dia/mês/ano."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "Uma data tem mês inválido."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "Um número informado é inválido."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "O registro possui movimentação e não pode ser excluído."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "O banco de dados não foi encontrado. Verifique a configuração da conexão."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "O banco de dados está ocupado por outra operação. Tente novamente em instantes."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "Um objeto do banco de dados não foi encontrado. Verifique a versão do sistema."),
    QT_TRANSLATE_NOOP("velka::errors::TF_Erro", "A contabilização on-line encontrou inconsistências."),
};

// Compares the UTF-8 bytes exactly, so a text that differs by a single character comes back
// untranslated. The matching entry is also the key for the translation lookup.
QString friendlyTextInLanguage(const QString& text)
{
    const QByteArray source = text.toUtf8();
    for (const char* known : kFriendlyTexts)
        if (source == known)
            return QCoreApplication::translate("velka::errors::TF_Erro", known);
    return text;
}

// Runs one PL/SQL block on a query of its own, freed on every path.
void executeBlock(const QStringList& lines)
{
    db::TQuery query;
    query.setDatabaseName(kDatabaseName);
    query.setSql(lines.join(QString())); // the lines go in joined without separators
    query.ExecSQL();
}

// The lines of a text as a memo splits it: at CR LF, LF or CR; a final line
// break does not start another line.
QStringList memoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    // CR LF stands first in the pattern so that it counts as one break, not two.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Drops one empty line at most: "a\n" gives one line, "a\n\n" gives "a" and an empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TF_Erro>())
{
    m_ui->setupUi(this);
    // Shortcuts to objects that setupUi has just created, so they can be set only after it.
    Image1 = m_ui->Image1;
    Image2 = m_ui->Image2;
    Memo1 = m_ui->Memo1;
    SpeedButton1 = m_ui->SpeedButton1;
    Copiarinformaestcnicas1 = m_ui->Copiarinformaestcnicas1;
    Fechar1 = m_ui->Fechar1;

    setObjectName(QStringLiteral("F_Erro"));
    // Without a frame there is no title bar to close the window by; the button and the Fechar
    // action do that.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    Image1->setPixmap(erroBackground());
    Image2->setPixmap(erroIcon());
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setAttribute(Qt::WA_TranslucentBackground);

    const QColor navy(0, 0, 128);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, navy);
    Memo1->setPalette(memoPalette);
    forms::setCommandTextColor(SpeedButton1, navy);
    QFont buttonFont = SpeedButton1->font();
    buttonFont.setBold(true);
    SpeedButton1->setFont(buttonFont);

    // The memo's context menu; its shortcut (Enter on "Fechar") acts anywhere in the window.
    PopupMenu1 = new QMenu(this); // child of the window
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Copiarinformaestcnicas1);
    PopupMenu1->addAction(Fechar1);
    // Return and the keypad's Enter are different keys in Qt, so both are listed.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // A shortcut works through the widgets its action belongs to; adding the actions to the window
    // makes them work while the menu is closed.
    addAction(Copiarinformaestcnicas1);
    addAction(Fechar1);
    // For a scrolling widget the signal gives the position in viewport coordinates, so the
    // viewport does the mapping.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(pos)); });

    connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this](auto&&...) { SpeedButton1Click(SpeedButton1); });
    connectGuarded(Fechar1, &QAction::triggered, this, [this](auto&&...) { SpeedButton1Click(Fechar1); });
    connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this,
                   [this](auto&&...) { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });

    // Needs the fixed size set above. On an available area of 1920 x 1040 at the origin the
    // centres are (959, 519) and (239, 103), so the window goes to (720, 416). Without a screen it
    // is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Defined here because destroying m_ui needs the complete Ui::TF_Erro.
TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject*, const std::exception& e)
{
    const QString message = exceptionMessage(e);
    if (message.contains(kAccountingMark)) // exact case
        translateAccounting();
    else
        translateNormal(message);
}

void TF_Erro::translateNormal(const QString& message)
{
    // Stored before the query runs, so the copy command has the original message and not the
    // friendly one.
    sMensagemTecnica = message;
    {
        // Owned by the window, and freed here whatever happens.
        const std::unique_ptr<db::TQuery> query = std::make_unique<db::TQuery>(this);
        query->setDatabaseName(kDatabaseName);
        query->setSql(QStringLiteral("select velka.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // Bound as a parameter, so quotes in the message cannot disturb the statement.
        query->ParamByName(QStringLiteral("1")).setAsString(message);
        query->Open();
        const QString friendly = friendlyTextInLanguage(query->FieldByName(QStringLiteral("mensagem")).AsString());
        Memo1->setPlainText(memoLines(friendly).join(QLatin1Char('\n')));
    }
    // Shown after the inner block has ended, so no query is held while the user reads.
    showModal(*this);
}

// Records the inconsistencies, shows them and clears them again; this window itself stays hidden.
// A failure while showing is kept in failure and rethrown after the clean-up, which must run in
// either case. If the recording block throws, nothing after it runs.
void TF_Erro::translateAccounting()
{
    executeBlock({QStringLiteral("BEGIN"), QStringLiteral("  VELKA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"),
                  QStringLiteral("END;")});

    std::exception_ptr failure;
    TF_ProcessarContabilizacaoInconsistencia* window = nullptr;
    try {
        window = forms::createForm<TF_ProcessarContabilizacaoInconsistencia>();
        db::TQuery& list = *window->Q_Inconsistencia;
        // Closed first so that Open runs the query anew, even if the form was created with it
        // open.
        list.Close();
        list.Open(); // the rows just recorded
        if (!list.IsEmpty())
            showModal(*window);
    } catch (...) {
        failure = std::current_exception();
    }

    // Clean-up, whatever happened above.
    if (window)
        Application::instance().release(window);
    executeBlock({QStringLiteral("BEGIN"), QStringLiteral("  VELKA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"),
                  QStringLiteral("  DELETE VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO;"), QStringLiteral("END;")});
    if (failure)
        std::rethrow_exception(failure);
}

void TF_Erro::SpeedButton1Click(QObject*)
{
    done(QDialog::Accepted);
}

// Each item gets a CR LF, and the memo text already ends with one. With the memo "Falha" the
// result is the first heading, Falha, two blank lines, the second heading and the raw message.
QString TF_Erro::technicalInformation() const
{
    // The memo's lines, each followed by CR LF (an empty memo has none).
    const QString shown = Memo1->toPlainText();
    QString memoText;
    // Splitting an empty text would still give one empty line, hence the check.
    if (!shown.isEmpty())
        for (const QString& line : shown.split(QLatin1Char('\n')))
            memoText += line + kCrLf;
    const QStringList items = {QStringLiteral("****** Mensagem Exibida ******"), memoText, QString(),
                               QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString& item : items)
        text += item + kCrLf;
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    QGuiApplication::clipboard()->setText(technicalInformation());
}

// Plain Escape would make QDialog reject and close the window; ignoring it here keeps the window
// open. Other keys go on as usual.
void TF_Erro::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void installTranslate(TF_Erro& window)
{
    // The handler can outlive the window. QPointer turns null when the window is destroyed, and
    // errors then go to the default box.
    QPointer<TF_Erro> target(&window);
    Application::instance().setErrorHandler([target](QObject* sender, const std::exception& error) {
        if (!target) {
            Application::defaultErrorBox(sender, error);
            return;
        }
        try {
            // Translating can itself fail, for instance when the query in translateNormal throws.
            // The default box then shows that failure; an EAbort ends quietly.
            target->Translate(sender, error);
        } catch (const EAbort&) {
        } catch (const std::exception& failure) {
            Application::defaultErrorBox(sender, failure);
        }
    });
}

void TF_Erro::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_ui)
        return;
    m_ui->retranslateUi(this);
    // Set again because retranslateUi can put the form's own shortcut back, which would undo the
    // pair set in the constructor.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
}

} // namespace velka::errors
