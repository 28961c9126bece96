#pragma once
// TF_RelAcompanhamentoAdiantFornec: the supplier advance report window. The user
// picks company, period, supplier, accounting account, base date, the network
// filter, which advances to show, the analytic or synthetic form and the order,
// then previews ("&Visualiza") or prints ("&Imprime") the report. It derives from
// the printable report base (command bar, Enter as Tab, click guard, Preview) and
// holds the report's queries, pipelines and layouts (AdvanceReportModule), whose
// handlers read the filters from this window's controls when they run.
//
// Handlers are virtual and run through the application object's guarded
// dispatch. Create the window with velka::forms::createForm.
#include "forms/C_Print_Form5.h"
#include "reports/AdvanceReportModule.h"

#include <QRect>

#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace Ui {
class TF_RelAcompanhamentoAdiantFornec;
}

namespace velka::controls {
class TNumEdit;
}

namespace velka::reports {

class TF_RelAcompanhamentoAdiantFornec : public forms::TF_Print_Form5, public AdvanceReportModule {
    Q_OBJECT
public:
    explicit TF_RelAcompanhamentoAdiantFornec(QWidget* parent = nullptr);
    ~TF_RelAcompanhamentoAdiantFornec() override;

    // The filters as the controls hold them now (the company from Q_Empresa's current row).
    ReportFilters currentFilters() override;

    // --- controls ---
    QLabel* Label1 = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr; // list of Q_Empresa; its selection is Q_Empresa's current row
    QLabel* Label4 = nullptr;
    QDateEdit* cxDateEdit1 = nullptr;
    QLabel* Label5 = nullptr;
    QDateEdit* cxDateEdit2 = nullptr;
    QLabel* Label2 = nullptr;
    controls::TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    controls::TNumEdit* NumEdit2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QDateEdit* cxDateEdit3 = nullptr;
    QCheckBox* CheckBoxFiltraRede = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* cxCheckBox1 = nullptr;
    QCheckBox* cxCheckBox2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* cxRadioButton1 = nullptr;
    QRadioButton* cxRadioButton2 = nullptr;
    QGroupBox* GroupBoxOrdenacao = nullptr;
    QRadioButton* rbOrdenacaoAlfabetica = nullptr;
    QRadioButton* rbOrdenacaoNumerica = nullptr;

    // --- handlers ---
    void FormShow(QObject* sender) override;
    virtual void SpeedButton2Click(QObject* sender);
    virtual void NumEdit1Exit(QObject* sender);
    virtual void NumEdit1KeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    virtual void SpeedButton1Click(QObject* sender);
    virtual void NumEdit2Exit(QObject* sender);
    virtual void NumEdit2KeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    // Bound to both "&Visualiza" and "&Imprime"; the sender tells them apart.
    void B_VisualizaClick(QObject* sender) override;

    // The lookup statements of the two search buttons.
    static QString supplierLookupSql();
    static QString accountLookupSql();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The company list into the combo, the combo on Q_Empresa's current row.
    void fillCompanyCombo();
    // A run with an account that failed its check stops here: the check's
    // message is the answer (shown now unless leaving the field just showed it).
    void refuseFailedAccount();
    // The caption of a form in the preview's form choice.
    QString formCaption(ReportForm form);
    // The "all" caption, or a name, in a name label; the caption follows the language.
    void showAll(QLabel* label);
    void showName(QLabel* label, const QString& name);
    void retranslate();
    // Makes the label column wide enough for the field labels' captions.
    void fitLabelColumn();

    std::unique_ptr<Ui::TF_RelAcompanhamentoAdiantFornec> m_ui;
    bool m_supplierAll = true;
    bool m_accountAll = true;
    // The account code the field's exit handling checked last, and whether it passed.
    double m_checkedAccount = 0;
    bool m_accountOk = true;
    // Where the description places each control in the client area, and how far
    // a wider label column moved them.
    std::vector<std::pair<QWidget*, QRect>> m_designPlaces;
    int m_labelShift = 0;
};

// The window the report entry point created last; written, never read.
extern TF_RelAcompanhamentoAdiantFornec* F_RelAcompanhamentoAdiantFornec;

} // namespace velka::reports
