// The report window through the plug-in's exports, as a host drives them: the
// built library loaded with dlopen, bound to a host session on a fixture
// database, its report export called with the modal flag in the low byte of EDX.
// The test only sees the library's windows through Qt's object tree.
#include "erp/ErpDriver.h"
#include "tests/support/TestFixture.h"
#include "erp/ClientSession.h"
#include "host/PluginLibrary.h"
#include "tests/support/AdvanceFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using velka::host::PluginLibrary;

const QString kLibrary = QStringLiteral(VELKA_PLUGIN_LIBRARY);
const QString kWindowName = QStringLiteral("F_RelAcompanhamentoAdiantFornec");

QList<QWidget*> reportWindows()
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == kWindowName && w->isVisible())
            found << w;
    return found;
}

// One host session on the fixture database and the loaded plug-in bound to it.
// LibExit runs and the library is unloaded when the object goes.
class BoundPlugin {
public:
    explicit BoundPlugin(const QString& databaseDir, int language = 1)
        : m_session(databaseDir, QString())
    {
        m_session.setCompany(1);
        m_session.writeSessionParameters({{QStringLiteral("LANGUAGE"), QString::number(language)},
                                          {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}});
        m_library = std::make_unique<PluginLibrary>(kLibrary);
        m_library->entry(velka::abi::DBSyncName)(0, static_cast<std::intptr_t>(m_session.handle()), 0);
    }
    ~BoundPlugin()
    {
        m_library->entry(velka::abi::LibExitName)(0, 0, 0);
        m_library.reset();
    }
    BoundPlugin(const BoundPlugin&) = delete;
    BoundPlugin& operator=(const BoundPlugin&) = delete;

    // The report export with EDX as given; EAX and ECX carry noise the library ignores.
    void report(std::intptr_t edx) { m_library->entry(velka::abi::ReportName)(-1, edx, -1); }

private:
    velka::erp::ClientSession m_session;
    std::unique_ptr<PluginLibrary> m_library;
};

class ReportExport : public advancetest::ReportRowsSuite {};

// What a modal call showed, read from inside its modal loop, after which the window is closed.
struct ModalVisit {
    bool seen = false;
    bool modal = false;
    QPointer<QWidget> window;
};

// Arms a poll that visits the report window once it is shown and closes it with
// "&Sair"; after ten seconds it closes whatever modal window is open.
std::unique_ptr<QTimer> visitModalWindow(ModalVisit& visit, std::function<void(QWidget*)> inspect = {})
{
    auto timer = std::make_unique<QTimer>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), clock, &visit, inspect] {
        const QList<QWidget*> windows = reportWindows();
        if (!windows.isEmpty()) {
            t->stop();
            QWidget* window = windows.front();
            visit.seen = true;
            visit.modal = QApplication::activeModalWidget() == window;
            visit.window = window;
            if (inspect)
                inspect(window);
            window->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
        } else if (clock->elapsed() > 10000) {
            t->stop();
            ADD_FAILURE() << "no report window was shown";
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
    return timer;
}

TEST_F(ReportExport, ModalFlagIsTheLowByteOfEdx)
{
    const struct {
        std::intptr_t edx;
        bool modal;
    } cases[] = {
        {0, false},
        {0x100, false},
        {static_cast<std::intptr_t>(0x7FFFFF00), false},
        {1, true},
        {0x80, true},
        {0x201, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "EDX 0x" << std::hex << c.edx);
        BoundPlugin plugin(fixture().path());
        if (c.modal) {
            ModalVisit visit;
            const auto poll = visitModalWindow(visit);
            plugin.report(c.edx); // returns once the window is closed
            EXPECT_TRUE(visit.seen);
            EXPECT_TRUE(visit.modal);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(visit.window.isNull()) << "a modal window is freed before the call returns";
        } else {
            plugin.report(c.edx); // returns at once
            const QList<QWidget*> windows = reportWindows();
            ASSERT_EQ(windows.size(), 1);
            EXPECT_FALSE(windows.front()->isModal());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
    EXPECT_TRUE(reportWindows().isEmpty()) << "modeless windows go when the library unloads";
}

TEST_F(ReportExport, TwoModelessWindowsAtOnce)
{
    QPointer<QWidget> first;
    QPointer<QWidget> second;
    {
        BoundPlugin plugin(fixture().path());
        plugin.report(0);
        plugin.report(0);
        const QList<QWidget*> windows = reportWindows();
        ASSERT_EQ(windows.size(), 2);
        EXPECT_NE(windows[0], windows[1]);
        first = windows[0];
        second = windows[1];
        // Each is a window of its own: closing one leaves the other.
        first->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
        EXPECT_FALSE(first->isVisible());
        EXPECT_TRUE(second->isVisible());
    }
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(ReportExport, WindowOpensWithTheSessionsCompanyAndTheServersDate)
{
    BoundPlugin plugin(fixture().path());
    QString company;
    QList<QDate> dates;
    QStringList labels;
    QList<bool> states;
    QStringList codes;
    ModalVisit visit;
    const auto poll = visitModalWindow(visit, [&](QWidget* window) {
        company = window->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"))->currentText();
        for (const char* name : {"cxDateEdit1", "cxDateEdit2", "cxDateEdit3"})
            dates << window->findChild<QDateEdit*>(QString::fromLatin1(name))->date();
        for (const char* name : {"Label3", "Label7"})
            labels << window->findChild<QLabel*>(QString::fromLatin1(name))->text();
        for (const char* name : {"NumEdit1", "NumEdit2"})
            codes << window->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        for (const char* name : {"CheckBoxFiltraRede", "cxCheckBox1", "cxCheckBox2"})
            states << window->findChild<QCheckBox*>(QString::fromLatin1(name))->isChecked();
        for (const char* name : {"cxRadioButton1", "cxRadioButton2", "rbOrdenacaoAlfabetica", "rbOrdenacaoNumerica"})
            states << window->findChild<QRadioButton*>(QString::fromLatin1(name))->isChecked();
    });
    plugin.report(1);
    ASSERT_TRUE(visit.seen);
    EXPECT_EQ(company, QStringLiteral("( 1 ) - EMPRESA UM"));
    const QDate today = QDate::currentDate(); // the embedded server's clock is this machine's
    EXPECT_EQ(dates, (QList<QDate>{today, today, today}));
    EXPECT_EQ(labels, (QStringList{"< Todos >", "< Todos >"}));
    EXPECT_EQ(codes, (QStringList{"", ""}));
    // Network filter off; "Pendentes" on, "Compensados" off; "Analítico"; "Numérica".
    EXPECT_EQ(states, (QList<bool>{false, true, false, true, false, false, true}));
}

TEST_F(ReportExport, CaptionsFollowTheSessionsLanguage)
{
    const struct {
        int language;
        const char* title;
        const char* preview;
        const char* supplier;
        const char* all;
    } cases[] = {
        {1, "Relatório de Acompanhamento de Adiantamentos a Fornecedores", "&Visualiza", "Fornecedor", "< Todos >"},
        {2, "Informe de Seguimiento de Anticipos a Proveedores", "&Visualizar", "Proveedor", "< Todos >"},
        {3, "Supplier Advance Tracking Report", "Pre&view", "Supplier", "< All >"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        BoundPlugin plugin(fixture().path(), c.language);
        QStringList seen;
        ModalVisit visit;
        const auto poll = visitModalWindow(visit, [&seen](QWidget* window) {
            seen << window->windowTitle()
                 << window->findChild<QAbstractButton*>(QStringLiteral("B_Visualiza"))->text()
                 << window->findChild<QLabel*>(QStringLiteral("Label2"))->text()
                 << window->findChild<QLabel*>(QStringLiteral("Label3"))->text();
        });
        plugin.report(1);
        EXPECT_EQ(seen, (QStringList{QString::fromUtf8(c.title), QString::fromUtf8(c.preview),
                                     QString::fromUtf8(c.supplier), QString::fromUtf8(c.all)}));
    }
}

} // namespace
