#pragma once
// velka-report's progress on the error stream: one line redrawn in place, with a
// bar over the main statement's rows and the pages written so far
//
//   [##########--------------------]  33%  page 12  1,234/3,702 rows
//
// drawn only when the stream is a terminal and the user did not ask for quiet,
// so scheduled runs and pipes get no progress text at all.
#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

namespace velka::reports::cli {

// True when progress should be drawn on the descriptor: it is a terminal and
// quiet was not asked for. A negative descriptor is never a terminal.
bool progressWanted(int fd, bool quiet);

// The progress line for the figures: a bar of barWidth cells and the percentage
// when totalRows is known (> 0), else the counts alone; pages 0 leaves the page
// count out (outputs without pages).
QString progressLine(int pages, int rows, int totalRows, int barWidth = 30);

class ProgressBar {
public:
    // Draws on err when enabled; a disabled bar writes nothing at all.
    ProgressBar(QTextStream& err, bool enabled);
    // Ends the line if finish() was not called (a failed run leaves its last figures).
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool enabled() const { return m_enabled; }

    // A phase without figures yet ("querying the database..."), drawn at once.
    void setPhase(const QString& text);
    void setTotalRows(int rows);
    void setRows(int rows);
    void setPages(int pages);
    // Draws the final figures and ends the line.
    void finish();

private:
    // Redraws at most ten times a second unless forced.
    void draw(bool force);
    void writeLine(const QString& line);

    QTextStream& m_err;
    bool m_enabled;
    bool m_open = false; // a line is on screen and not ended
    int m_width = 0;     // characters of the line on screen
    int m_pages = 0;
    int m_rows = 0;
    int m_totalRows = 0;
    QElapsedTimer m_sinceDraw;
};

} // namespace velka::reports::cli
