/*
 * Produces report rows on demand: the only state is a current row number, and each column value is
 * worked out from it when asked. The report moves the number with first and next until eof, turns
 * a column name into an index with fieldIndex, and passes that index to value.
 */
#pragma once
// The benchmark's rows, computed from the row number so that no table is held in
// memory; reportlab_tabular.py computes the same rows the same way.
#include "platform/report/DataPipeline.h"

#include <QDate>

#include <array>

namespace velka::bench {

class BenchRows : public velka::report::DataPipeline {
public:
    explicit BenchRows(long rows) : m_rows(rows) {}

    void first() override { m_row = 0; }
    void next() override
    {
        // Stops at m_rows, so further calls leave eof true; a row count of zero is at eof from the
        // start.
        if (m_row < m_rows)
            ++m_row;
    }
    bool eof() const override { return m_row >= m_rows; }
    int fieldIndex(const QString& name) const override
    {
        // The order must match the cases in value; an unknown name gives -1, which value answers
        // with an empty QVariant.
        static const std::array<const char*, 6> names = {"GRP", "GRP_NAME", "CODE", "DATE", "TEXT", "AMOUNT"};
        for (size_t i = 0; i < names.size(); ++i)
            if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }
    QVariant value(int column) const override
    {
        const long i = m_row;
        switch (column) {
        case 0: return static_cast<qint64>(i / 40);
        case 1: return QStringLiteral("Grupo %1").arg(i / 40 + 1);
        case 2: return static_cast<qint64>(100000 + i);
        case 3: return QDate(2024, 1, 1).addDays(i % 365);
        case 4: return text(i);
        // Amounts run from -300.00 to 699.99; row 1 gives 7919 / 100 - 300 = -220.81.
        case 5: return static_cast<double>((i * 7919) % 100000) / 100.0 - 300.0;
        default: return {};
        }
    }

    // Three to seventeen words picked by the row number; long rows wrap in the column.
    static QString text(long i)
    {
        static const std::array<QString, 16> words = {
            QStringLiteral("pagamento"), QStringLiteral("adiantamento"), QStringLiteral("fornecedor"), QStringLiteral("nota"),
            QStringLiteral("fiscal"), QStringLiteral("compensação"), QStringLiteral("mercadorias"), QStringLiteral("serviços"),
            QStringLiteral("referente"), QStringLiteral("contrato"), QStringLiteral("parcela"), QStringLiteral("título"),
            QStringLiteral("ressarcimento"), QStringLiteral("de"), QStringLiteral("do"), QStringLiteral("frete")};
        const long count = 3 + (i * 37) % 15;
        QString out;
        for (long w = 0; w < count; ++w) {
            if (w)
                out += QLatin1Char(' ');
            // A step of 7 over 16 words repeats none before the seventeenth. Row 0 takes words 0,
            // 7 and 14: "pagamento serviços do".
            out += words[static_cast<size_t>((i * 13 + w * 7) % 16)];
        }
        return out;
    }

private:
    long m_rows;
    long m_row = 0;
};

} // namespace velka::bench
