#pragma once
// The buckets of days outstanding of the aging report: five, set by four upper
// edges in days ("30,60,90,180" gives 0-30, 31-60, 61-90, 91-180 and over 180).
// The aging statement takes the edges as :LIMITE_1 ... :LIMITE_4 and sums each
// bucket in its columns FAIXA_1 ... FAIXA_5; the data outputs name those columns
// after the buckets (FAIXA_0_30, ..., FAIXA_181_MAIS).
#include <QString>
#include <QStringList>

#include <array>

namespace velka::db {
class TQuery;
}

namespace velka::reports {

struct AgingBuckets {
    static constexpr int kCount = 5;
    // Upper edge of each bucket but the last, in days, strictly increasing, >= 0.
    std::array<int, kCount - 1> edges{30, 60, 90, 180};

    // Reads "30,60,90,180" (the layout option's form); empty text gives the
    // default edges. Throws velka::Exception naming the text when it is not four
    // increasing whole numbers of days.
    static AgingBuckets parse(const QString& text);

    // The statement's column of bucket i ("FAIXA_1") and its name in the data
    // outputs ("FAIXA_0_30", last "FAIXA_181_MAIS").
    static QString statementColumn(int bucket);
    QString columnName(int bucket) const;
    // The bucket as users read it, in the session's language ("0 a 30 dias",
    // "Mais de 180 dias").
    QString caption(int bucket) const;
    QStringList captions() const;

    // Binds the edges to the statement's :LIMITE_1 ... :LIMITE_4.
    void bind(db::TQuery& query) const;
    // Gives the open statement's bucket columns their output names (display labels).
    void labelColumns(db::TQuery& query) const;
};

} // namespace velka::reports
