#pragma once
// The library's shared data module: the database component every query of the
// library reaches through the name "Data_Base", the language dispatcher, the
// localizer of the controls' built-in texts, and style and image data that no
// window displays.
#include "platform/db/TDatabase.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/Localizer.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace velka {

// A colour and font record of the style repository.
struct TcxStyle {
    QString name;
    QColor color;
    QColor textColor;
    QFont font;
};

// Which style a grid element takes in a style sheet.
struct TcxGridStyleSheet {
    QString name;
    QString caption;
    std::vector<std::pair<QString, QString>> assignments; // element -> style name
};

struct TcxStyleRepository {
    QString name;
    std::vector<TcxStyle> styles;
    std::vector<TcxGridStyleSheet> styleSheets;
};

// An image list as declared: the number and size of its pictures.
struct TImageListInfo {
    QString name;
    QSize imageSize;
    int count = 0;
    bool transparent = true;
};

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Where the module looks for its files; empty values use the defaults
    // (the host program's folder).
    struct Options {
        QString hostProgramDir;
    };

    explicit TDataModule_Library(QObject* parent = nullptr);
    explicit TDataModule_Library(Options options, QObject* parent = nullptr);
    ~TDataModule_Library() override;

    // Components, in the order of the module's description.
    velka::ui::LanguageDispatcher* siLangDispatcher_Main = nullptr;
    velka::db::TDatabase* Database1 = nullptr;
    TImageListInfo imageListVeiculos;
    TImageListInfo ImageListCheckListVeiculos;
    TImageListInfo ImageListPneus;
    velka::ui::Localizer* cxLocalizer = nullptr;
    TcxStyleRepository Main_StyleRepository;

    // Sets the session's current company in the database.
    void SetEmpresa(double codigo_empresa);

    // Handlers.
    void DataModuleCreate();
    void Database1AfterConnect(velka::db::TDatabase& sender);

    // The parameter list the database component carries until the host binds it.
    static QStringList designTimeParams();
    // The translation file of the controls' built-in texts.
    static QString localizerFileName() { return QStringLiteral("traducaodevexpress.ini"); }

private:
    Options m_options;
};

// The one instance, created at load and freed at exit.
extern TDataModule_Library* DataModule_Library;

} // namespace velka
