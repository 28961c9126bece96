/*
 * Builds the library's shared data module and prepares each new database session. The constructor
 * creates the database, language and localizer components, fills the style and image records, and
 * ends by loading the localizer file; it opens no connection. When the database later connects,
 * the AfterConnect handler enables the role, then sets the language, then the company. The
 * settings file is read at construction for the connection parameters, where a failure is
 * tolerated, and again on each connect, where a failure stops the handler.
 */
#include "datamodule/U_Datamodule_Library.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "datamodule/DatabaseName.h"
#include "datamodule/DeploymentSettings.h"
#include "erp/SessionCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace velka {

// The constructor does not set this pointer, but the destructor clears it, so code that assigns it
// need not reset it when the module is deleted.
TDataModule_Library* DataModule_Library = nullptr;

namespace {

const QString& kDatabaseName = kDataBaseName;

// The style records: nothing in the library shows them, so only their fonts are
// fixed; the colours are those of a plain light grid.
TcxStyleRepository makeStyleRepository()
{
    TcxStyleRepository repo;
    repo.name = QStringLiteral("Main_StyleRepository");
    const QColor window(0xF0, 0xF0, 0xF0);
    const QColor base(Qt::white);
    const QColor alternate(0xF5, 0xF8, 0xFC);
    const QColor highlight(0x33, 0x66, 0x99);
    const QColor face(0xD4, 0xD0, 0xC8);
    // The names run from cxStyle1 to cxStyle23. The style sheets below refer to them by that text,
    // not by position, so renumbering means changing the pairs as well.
    for (int i = 1; i <= 23; ++i) {
        TcxStyle style;
        style.name = QStringLiteral("cxStyle%1").arg(i);
        style.textColor = Qt::black;
        // Styles 1 to 11 get Verdana 8 and the later ones Tahoma 10, except 14 and 15, which keep
        // the default font of QFont. The bold test sits inside the Tahoma branch, so it reaches
        // only 18, 19 and 21.
        if (i <= 11) {
            style.font = QFont(QStringLiteral("Verdana"), 8);
        } else if (i != 14 && i != 15) {
            style.font = QFont(QStringLiteral("Tahoma"), 10);
            style.font.setBold(i == 18 || i == 19 || i == 21);
        }
        // Only 10 and 11 replace the black text colour set above. The default branch serves 1, 13
        // and 16 to 23.
        switch (i) {
        case 2: style.color = base; break;
        case 3: style.color = alternate; break;
        case 8: style.color = window; break;
        case 11: style.color = highlight; style.textColor = Qt::white; break;
        case 4: case 5: case 6: case 7: case 9: case 12: style.color = face; break;
        case 10: style.color = base; style.textColor = Qt::darkBlue; break;
        case 14: style.color = QColor(0xFF, 0xFF, 0xE1); break;
        case 15: style.color = QColor(0xE1, 0xF0, 0xFF); break;
        default: style.color = base; break;
        }
        repo.styles.push_back(style);
    }
    const std::vector<std::pair<QString, QString>> grid = {
        {QStringLiteral("Content"), QStringLiteral("cxStyle1")},
        {QStringLiteral("ContentEven"), QStringLiteral("cxStyle2")},
        {QStringLiteral("ContentOdd"), QStringLiteral("cxStyle3")},
        {QStringLiteral("Inactive"), QStringLiteral("cxStyle8")},
        {QStringLiteral("Selection"), QStringLiteral("cxStyle11")},
        {QStringLiteral("Footer"), QStringLiteral("cxStyle4")},
        {QStringLiteral("Group"), QStringLiteral("cxStyle5")},
        {QStringLiteral("GroupByBox"), QStringLiteral("cxStyle6")},
        {QStringLiteral("Header"), QStringLiteral("cxStyle7")},
        {QStringLiteral("Indicator"), QStringLiteral("cxStyle9")},
        {QStringLiteral("Preview"), QStringLiteral("cxStyle10")},
    };
    TcxGridStyleSheet sheet{QStringLiteral("Default"), QStringLiteral("Windows Standard"), grid};
    TcxGridStyleSheet banded{QStringLiteral("Default2"), QStringLiteral("Windows Standard"), grid};
    // Both sheets hold their own copy of the shared pairs, so this extra entry reaches the banded
    // sheet only.
    banded.assignments.emplace_back(QStringLiteral("BandHeader"), QStringLiteral("cxStyle12"));
    repo.styleSheets = {sheet, banded};
    return repo;
}

// The role password goes into the statement text (SET ROLE takes no bind
// variable), so only letters and digits are accepted: nothing else can reach SQL.
void checkRolePassword(const QString& password)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!plain.match(password).hasMatch())
        throw velka::Exception(QStringLiteral("A senha do papel do banco de dados nas configurações da instalação (%1) "
                                              "está ausente ou contém caracteres que não são letras ou dígitos.")
                                   .arg(DeploymentSettings::location()));
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* parent)
    : TDataModule_Library(Options{}, parent)
{
}

// The components get this module as their parent, so QObject's destructor deletes them and no
// explicit delete is needed.
TDataModule_Library::TDataModule_Library(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("DataModule_Library"));

    siLangDispatcher_Main = new velka::ui::LanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));

    Database1 = new velka::db::TDatabase(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setSessionName(QStringLiteral("Default"));
    Database1->setDriverName(QStringLiteral("ORACLE"));
    Database1->setParams(designTimeParams());
    Database1->setDatabaseName(kDatabaseName);
    // The handler is attached before anything can open the database, so the first connection runs
    // it too. It captures this, which is valid because the database is a child of the module.
    Database1->AfterConnect = [this](velka::db::TDatabase& sender) { Database1AfterConnect(sender); };

    // The values are name, picture size, number of pictures and transparency; the pictures
    // themselves are not loaded here.
    imageListVeiculos = {QStringLiteral("imageListVeiculos"), QSize(256, 150), 30, true};
    ImageListCheckListVeiculos = {QStringLiteral("ImageListCheckListVeiculos"), QSize(256, 150), 30, true};
    ImageListPneus = {QStringLiteral("ImageListPneus"), QSize(48, 70), 2, true};

    cxLocalizer = new velka::ui::Localizer(this);
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));

    Main_StyleRepository = makeStyleRepository();

    // Must stay after the creation of cxLocalizer, which this call uses without a null check.
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // The comparison keeps a second instance, when destroyed, from clearing a pointer that refers
    // to another one.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
    // Closing lets go of a borrowed host connection without closing it.
    try {
        // Runs while the module's own members still exist; the database object itself is deleted
        // later, with the other children. The catch is needed because an exception that leaves a
        // destructor ends the program.
        Database1->Close();
    } catch (...) {
        // Nothing can be reported while the module goes away.
    }
}

QStringList TDataModule_Library::designTimeParams()
{
    // Server and credentials of a connection of the component's own come from the
    // installation's settings file, never from the code.
    // A settings file others could read is refused when the connection is made
    // (Database1AfterConnect reads it again); until then the parameters stay empty.
    std::optional<DeploymentSettings> deployment;
    // A load that returns nothing and one that throws velka::Exception end the same way:
    // deployment stays empty and the three settings below become empty strings. Other exception
    // types pass through to the constructor's caller.
    try {
        deployment = DeploymentSettings::load();
    } catch (const velka::Exception&) {
    }
    return {
        QStringLiteral("SERVER NAME=") + (deployment ? deployment->serverName : QString()),
        QStringLiteral("USER NAME=") + (deployment ? deployment->userName : QString()),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
        QStringLiteral("PASSWORD=") + (deployment ? deployment->password : QString()),
    };
}

void TDataModule_Library::DataModuleCreate()
{
    // A folder given in the options wins; otherwise the running program's own folder is searched.
    const QString dir = m_options.hostProgramDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                           : m_options.hostProgramDir;
    const QString path = QDir(dir).filePath(localizerFileName());
    if (!QFileInfo::exists(path))
        return;
    // A bad file is reported and the library loads on with the built-in texts.
    Application::instance().guarded(this, [&] {
        // The order matters: if loading throws, the next two calls are skipped and the localizer
        // is not activated with incomplete texts.
        cxLocalizer->loadFromFile(path);
        cxLocalizer->setLanguageIndex(1);
        cxLocalizer->setActive(true);
    });
}

void TDataModule_Library::Database1AfterConnect(velka::db::TDatabase& sender)
{
    const auto deployment = DeploymentSettings::load();
    // Without settings the password is empty, and checkRolePassword rejects an empty text. The
    // handler then throws before the role, language or company calls are made.
    const QString rolePassword = deployment ? deployment->rolePassword : QString();
    checkRolePassword(rolePassword);
    erp::enableRole(kDatabaseName, erp::kErpRole, rolePassword);
    erp::setLanguageSettings(kDatabaseName);

    bool ok = false;
    // The list from designTimeParams holds "1", which gives company 1.0; a value that cannot be
    // read as a number also ends as 1.
    double company = strToFloat(sender.paramValue(QStringLiteral("DEFAULT COMPANY")), &ok);
    if (!ok)
        company = 1;
    erp::setCompany(kDatabaseName, company);
}

// Reaches the session by database name, as the connect handler does, and passes the code on
// unchanged, with no range check here.
void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    erp::setCompany(kDatabaseName, codigo_empresa);
}

} // namespace velka
