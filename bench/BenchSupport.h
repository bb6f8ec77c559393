#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace bench {

// Seconds taken by `work`, the best of `runs` runs.
double bestOf(int runs, const std::function<void()> &work);
// Peak resident memory of this process so far, in MB.
double peakMemoryMb();
// A fresh copy of the built empty.db at `path`.
void copyTemplate(const QString &path);

// The middle value (the mean of the two middle ones for an even count).
double median(std::vector<double> values);

// One timing: wall seconds and processor seconds (all threads, user and
// system). On a loaded machine the processor time is the steadier figure.
struct Sample {
    double wall = 0;
    double cpu = 0;
};

// Keeps this process and the floor programs it starts on one processor:
// the one named by the environment variable CW_BENCH_CPU, else the one it
// runs on now. Virtual machines' processors can differ in speed by half
// from minute to minute, and a ratio only means something when the program
// and its floor ran on the same one. For single-threaded steps only.
void pinToOneCpu();

// Processor seconds of this process so far.
double cpuSeconds();
// Processor seconds of the waited-for child processes so far.
double childCpuSeconds();

// Runs each step once per round, in turn, for `rounds` rounds, and gives
// each step's medians. Absolute times on a shared machine drift from minute
// to minute; taking the program and its floor in alternation lets the drift
// hit both alike.
std::vector<Sample> alternate(int rounds, const std::vector<std::function<Sample()>> &steps);

// The SQLite floor program: the one named by the environment variable
// CW_SQLITE_FLOOR, else the one built next to the benchmarks, else an empty
// text when the build had no source for it.
QString floorProgram();
// Runs the floor program with the program's connection pragmas (by default
// the window's working database's) and returns the wall seconds of its
// measured phase (its "ms=" figure) and the processor seconds of the whole
// child; wall is negative when it failed.
Sample runFloor(const QStringList &arguments);
// The pragmas the floor program runs with from now on.
void setFloorPragmas(const QString &pragmas);
// The ratio lines, wall and processor time: program / floor, both medians.
void printRatio(const char *label, Sample program, Sample floor, const char *goal);

} // namespace bench
