/*
 * Keeps one line of progress text on a stream, rewritten in place. The setters store their figure
 * and call draw(), which drops unforced calls that come too soon; progressLine() builds the text
 * and writeLine() puts it over the previous one. m_open marks a line still without its newline,
 * which finish() or else the destructor supplies.
 */
#include "reports/tools/ReportProgress.h"

#include <QLocale>

#include <algorithm>

#include <unistd.h>

namespace velka::reports::cli {

namespace {

// A figure set within this interval is still stored and shows at the next redraw.
constexpr qint64 kRedrawMs = 100;

QString count(int n)
{
    // English whatever the user's locale, so 1234 reads 1,234.
    static const QLocale english(QLocale::English);
    return english.toString(n);
}

} // namespace

bool progressWanted(int fd, bool quiet)
{
    return !quiet && fd >= 0 && isatty(fd) == 1;
}

QString progressLine(int pages, int rows, int totalRows, int barWidth)
{
    QString line;
    if (totalRows > 0) {
        // Rows beyond the total leave the bar full instead of making its blank part negative.
        const int done = std::clamp(rows, 0, totalRows);
        // Multiplied in 64 bits before dividing: 1,234 of 3,702 rows fill 37,020 / 3,702 = 10 of
        // 30 cells, and the percentage rounds down to 33.
        const int filled = static_cast<int>(qint64(done) * barWidth / totalRows);
        const int percent = static_cast<int>(qint64(done) * 100 / totalRows);
        line = QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(barWidth - filled, QLatin1Char('-'))
            + QStringLiteral("] %1%").arg(percent, 3);
    }
    if (pages > 0)
        line += (line.isEmpty() ? QString() : QStringLiteral("  ")) + QStringLiteral("page %1").arg(count(pages));
    line += line.isEmpty() ? QString() : QStringLiteral("  ");
    if (totalRows > 0)
        line += QStringLiteral("%1/%2 rows").arg(count(std::min(rows, totalRows)), count(totalRows));
    else
        line += QStringLiteral("%1 rows").arg(count(rows));
    return line;
}

ProgressBar::ProgressBar(QTextStream& err, bool enabled) : m_err(err), m_enabled(enabled)
{
    m_sinceDraw.start();
}

ProgressBar::~ProgressBar()
{
    if (m_open) {
        m_err << '\n';
        m_err.flush();
    }
}

void ProgressBar::setPhase(const QString& text)
{
    if (m_enabled)
        writeLine(text);
}

void ProgressBar::setTotalRows(int rows)
{
    m_totalRows = rows;
    draw(true);
}

void ProgressBar::setRows(int rows)
{
    m_rows = rows;
    draw(false);
}

void ProgressBar::setPages(int pages)
{
    m_pages = pages;
    draw(false);
}

void ProgressBar::finish()
{
    if (!m_enabled)
        return;
    draw(true);
    if (m_open) {
        m_err << '\n';
        m_err.flush();
        // Cleared so that the destructor adds no second newline; the width goes back to 0 because
        // the next line starts on an empty row.
        m_open = false;
        m_width = 0;
    }
}

void ProgressBar::draw(bool force)
{
    if (!m_enabled || (!force && m_sinceDraw.elapsed() < kRedrawMs))
        return;
    m_sinceDraw.restart();
    writeLine(progressLine(m_pages, m_rows, m_totalRows));
}

void ProgressBar::writeLine(const QString& line)
{
    // Back to the start of the line; blanks cover what a longer line left.
    const int pad = std::max(0, m_width - static_cast<int>(line.size()));
    m_err << '\r' << line << QString(pad, QLatin1Char(' '));
    m_err.flush();
    m_width = static_cast<int>(line.size());
    m_open = true;
}

} // namespace velka::reports::cli
