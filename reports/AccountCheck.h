#pragma once
// The check of an accounting account code ("Conta Contábil", a row of
// velka_ger.empenho) that the report window makes when its account field is left.
#include <QString>

namespace velka::reports {

struct AccountCheck {
    QString descricao; // the account's description; empty when there is no row
    QString message;   // the warning the window shows; empty when the account may be used
    bool ok() const { return message.isEmpty(); }
};

// Reads the account on "Data_Base" and checks, in this order, that it exists, is
// active and is enabled for finance. Code 0 is not checked (every account).
AccountCheck checkAccount(double codigoEmpenho);

} // namespace velka::reports
