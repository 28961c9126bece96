#pragma once
// A numeric edit box that counts its refusal beeps, inside a shown, active
// window next to a second box that can take the focus away.
#include "controls/NumEdit.h"

#include <QApplication>
#include <QTest>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace velka::controls::testing {

class CountingNumEdit : public TNumEdit {
public:
    using TNumEdit::TNumEdit;
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

struct NumEditWindow {
    QWidget window;
    CountingNumEdit* edit = nullptr;
    CountingNumEdit* other = nullptr;
    QLineEdit* first = nullptr; // takes the focus when the window shows

    NumEditWindow()
    {
        auto* layout = new QVBoxLayout(&window); // owned by the window
        first = new QLineEdit(&window);
        layout->addWidget(first);
        edit = new CountingNumEdit(&window);
        other = new CountingNumEdit(&window);
        edit->setObjectName(QStringLiteral("NumEdit1"));
        other->setObjectName(QStringLiteral("NumEdit2"));
        edit->setMinimumWidth(240);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus();
    }
};

// Types one key the way the keyboard would: "BS" is Backspace, "^X" is Ctrl+X.
inline void typeKey(QWidget* w, const QString& key)
{
    if (key == QLatin1String("BS"))
        QTest::keyClick(w, Qt::Key_Backspace);
    else if (key.size() == 2 && key.at(0) == QLatin1Char('^'))
        QTest::keyClick(w, static_cast<Qt::Key>(Qt::Key_A + (key.at(1).unicode() - 'A')), Qt::ControlModifier);
    else
        for (const QChar c : key)
            QTest::keyClick(w, c.toLatin1());
}

} // namespace velka::controls::testing
