// Every window of the library opened in Portuguese, Spanish and English: each
// caption (labels, check boxes, radio buttons, group box titles, command
// buttons) fits its widget, and each widget lies inside its parent, so no text
// is clipped by its own box or by the window's edge.
#include "tests/reports/ReportTesting.h"

#include "datamodule/U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/CreateForm.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/LanguageDispatcher.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <functional>

using namespace reportstest;

namespace {

// A caption as drawn: the mnemonic marker '&' is not shown ("&&" shows one '&').
QString shownText(QString text)
{
    // Each "&&" is parked as \x01 first, so that removing the single markers cannot take it too:
    // "A&&B &C" becomes "A\x01B &C", then "A\x01B C", then "A&B C".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString describe(const QWidget* w, const QString& text)
{
    // A widget without an object name is reported by its class, so that the message still points
    // somewhere.
    return QStringLiteral("%1 \"%2\"").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                       : w->objectName(),
                                           text);
}

// The captions of `window` that do not fit, as "name "text": needs N, has M".
QStringList clippedCaptions(QWidget& window)
{
    QStringList problems;
    const auto check = [&](const QWidget* w, const QString& text, int needed, int room) {
        // A caption exactly as wide as its room passes: 80 in 80 is no problem, 81 in 80 is.
        if (needed > room)
            problems << describe(w, text) + QStringLiteral(": needs %1, has %2").arg(needed).arg(room);
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show along with the window, so hidden ones are
        // left out whatever the window's own state. Child windows have edges of their own and are
        // not measured against this one.
        if (!w->isVisibleTo(&window) || w->isWindow())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Wrapped text has no single line to measure, and rich text would be measured with its
            // tags. The continue also skips the check against the parent further down.
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            // QLabel takes '&' as a mnemonic marker when it has a buddy; without one it draws the
            // character, which then needs room.
            text = label->buddy() ? shownText(label->text()) : label->text();
            // The margin counts on both sides, the indent once. A negative indent, QLabel's
            // default, counts as none: contents 100 wide with margin 2 and indent -1 leave 96.
            const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
            check(label, text, label->fontMetrics().horizontalAdvance(text), room);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            text = shownText(button->text());
            // Check boxes and radio buttons need their indicator beside the text:
            // their size hint covers both. Command buttons need the caption.
            const bool indicator = button->inherits("QCheckBox") || button->inherits("QRadioButton");
            // Four pixels are added to a command button's caption: one 60 wide needs a button of
            // at least 64.
            const int needed = indicator ? button->sizeHint().width()
                                         : button->fontMetrics().horizontalAdvance(text) + 4;
            check(button, text, needed, button->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty())
                continue;
            text = shownText(group->title());
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            // The style decides how far from the left edge the title starts, so it is asked for
            // the rectangle. right() is the last pixel inside, hence the + 1 below: a title at x 8
            // and 50 wide has right() 57 and needs 58.
            const QRect title
                = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            check(group, text, title.right() + 1, group->width());
        } else {
            continue;
        }
        // Inside its parent: the window's edge cuts nothing.
        if (QWidget* parent = w->parentWidget(); parent && !parent->rect().contains(w->geometry()))
            problems << describe(w, text) + QStringLiteral(": outside its parent (%1,%2 %3x%4 in %5x%6)")
                                                .arg(w->x())
                                                .arg(w->y())
                                                .arg(w->width())
                                                .arg(w->height())
                                                .arg(parent->width())
                                                .arg(parent->height());
    }
    return problems;
}

class LabelsFit : public ReportWindowTest {};

TEST_F(LabelsFit, EveryWindowsCaptionsFitInEachLanguage)
{
    using namespace velka;
    // Makers rather than windows, so that the windows built with new are built after the language
    // switch. The report window is the exception: it is the fixture's own and goes through the
    // languages as it is.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> windows = {
        {"report window", [this] { return static_cast<QWidget*>(&window()); }},
        {"lookup 5", [] { return static_cast<QWidget*>(new lookup::TF_PesquisaGlobal5); }},
        {"lookup", [] { return static_cast<QWidget*>(new lookup::TF_PesquisaGlobal); }},
        {"lookup 2", [] { return static_cast<QWidget*>(new lookup::TF_PesquisaGlobal2); }},
        {"lookup 5 report", [] { return static_cast<QWidget*>(new lookup::TF_PesquisaGlobal5Report); }},
        {"error window", [] { return static_cast<QWidget*>(new errors::TF_Erro); }},
        {"preview", [] { return static_cast<QWidget*>(new forms::TF_Preview); }},
        {"inconsistencies", [] { return static_cast<QWidget*>(new errors::TF_ProcessarContabilizacaoInconsistencia); }},
        {"export", [] { return static_cast<QWidget*>(new forms::TF_RelatorioExportar); }},
    };
    ui::LanguageDispatcher& dispatcher = *DataModule_Library->siLangDispatcher_Main;
    // The dispatcher is shared, so a language left behind could reach later tests in the same
    // process. The loop uses EXPECT and not ASSERT, so a clipped caption does not return before
    // the language is put back.
    const int saved = dispatcher.activeLanguage();
    for (int language : {1, 2, 3}) {
        dispatcher.setActiveLanguage(language);
        QCoreApplication::sendPostedEvents();
        for (const auto& [name, make] : windows) {
            SCOPED_TRACE(std::string(name) + ", language " + std::to_string(language));
            QWidget* w = make();
            // The fixture's window must outlive this pass; the others were made for it and are
            // deleted at its end.
            const bool own = w != &window();
            w->show();
            // Layout requests travel as posted events; measuring before they are delivered could
            // read geometry that is not settled yet.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const QStringList problems = clippedCaptions(*w);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            if (own)
                delete w;
        }
    }
    dispatcher.setActiveLanguage(saved);
    QCoreApplication::sendPostedEvents();
}

} // namespace
