#pragma once
// What the benchmarks measure of their own process: wall-clock and processor time
// from a start, and the peak resident memory so far.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <ctime>

namespace velka::bench {

// Processor time of this process, in milliseconds.
inline double cpuMsNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Peak resident memory of this process, in MiB (0 when /proc cannot tell).
inline double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Wall-clock and processor time since construction or the last restart().
struct Stopwatch {
    QElapsedTimer wall;
    double cpu = cpuMsNow();
    Stopwatch() { wall.start(); }
    void restart()
    {
        wall.restart();
        cpu = cpuMsNow();
    }
    double wallMs() const { return double(wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return cpuMsNow() - cpu; }
};

} // namespace velka::bench
