#include "BenchSupport.h"

#include "core/store/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sched.h>
#include <sys/resource.h>

namespace bench {

double bestOf(int runs, const std::function<void()> &work)
{
    // Starting at the largest double means the first run always replaces it; with `runs` of zero
    // or less the result stays at that maximum.
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

double peakMemoryMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux `ru_maxrss` is in kilobytes, so dividing by 1024 gives megabytes.
    return usage.ru_maxrss / 1024.0;
}

void copyTemplate(const QString &path)
{
    // `QFile::copy` does not overwrite an existing file, so any old copy is removed first.
    QFile::remove(path);
    QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), path);
    // The copy keeps the template's permissions; owner read and write are set so the copy can be
    // written to.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    // Example: {3,1,2} sorts to 1,2,3 with mid 1, giving 2; {4,1,3,2} sorts to 1,2,3,4 with mid 2,
    // giving (2+3)/2 = 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

namespace {

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double cpuOf(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

void pinToOneCpu()
{
    bool chosen = false;
    const int wanted = qEnvironmentVariableIntValue("CW_BENCH_CPU", &chosen);
    // An unset or non-numeric CW_BENCH_CPU leaves `chosen` false. `sched_getcpu` returns -1 on
    // failure, which leaves the set empty.
    const int cpu = chosen ? wanted : sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (cpu >= 0 && cpu < CPU_SETSIZE)
        CPU_SET(cpu, &set);
    // Pid 0 applies the mask to the calling thread.
    if (CPU_COUNT(&set) == 0 || sched_setaffinity(0, sizeof set, &set) != 0) {
        std::printf("could not keep the benchmark on one processor; ratios may mix processor speeds\n");
        return;
    }
    std::printf("program and floor run on processor %d\n", cpu);
}

double cpuSeconds()
{
    return cpuOf(RUSAGE_SELF);
}

double childCpuSeconds()
{
    return cpuOf(RUSAGE_CHILDREN);
}

std::vector<Sample> alternate(int rounds, const std::vector<std::function<Sample()>> &steps)
{
    // Keeps one list of samples per step, indexed like `steps`, so each step's median uses only
    // its own runs.
    std::vector<std::vector<double>> walls(steps.size());
    std::vector<std::vector<double>> cpus(steps.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t s = 0; s < steps.size(); ++s) {
            const Sample sample = steps[s]();
            walls[s].push_back(sample.wall);
            cpus[s].push_back(sample.cpu);
        }
    }
    std::vector<Sample> medians;
    for (size_t s = 0; s < steps.size(); ++s)
        medians.push_back({median(walls[s]), median(cpus[s])});
    return medians;
}

QString floorProgram()
{
    if (const QString given = qEnvironmentVariable("CW_SQLITE_FLOOR"); !given.isEmpty())
        return given;
#ifdef CW_SQLITE_FLOOR
    return QStringLiteral(CW_SQLITE_FLOOR);
#else
    return QString();
#endif
}

namespace {

QString &floorPragmas()
{
    static QString pragmas = QString::fromLatin1(Database::kWorkingPragmas);
    return pragmas;
}

} // namespace

void setFloorPragmas(const QString &pragmas)
{
    floorPragmas() = pragmas;
}

Sample runFloor(const QStringList &arguments)
{
    const QString program = floorProgram();
    if (program.isEmpty() || !QFileInfo::exists(program))
        return {-1, -1};
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SQLITE_FLOOR_PRAGMAS"), floorPragmas());
    process.setProcessEnvironment(env);
    // RUSAGE_CHILDREN counts only children that have been waited for, so the difference taken
    // after `waitForFinished` covers this child.
    const double cpuBefore = childCpuSeconds();
    process.start(program, arguments);
    // A timeout of -1 waits without limit.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "floor %s failed: %s\n", qPrintable(arguments.join(u' ')),
            process.readAllStandardError().constData());
        return {-1, -1};
    }
    const double cpu = childCpuSeconds() - cpuBefore;
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("ms=([0-9.]+)")).match(out);
    // The floor reports milliseconds. For example, "ms=1250.5" becomes 1.2505 s. Without a match,
    // wall is -1 but the child's cpu time is still returned.
    return {m.hasMatch() ? m.captured(1).toDouble() / 1000 : -1, cpu};
}

void printRatio(const char *label, Sample program, Sample floor, const char *goal)
{
    // Catches both a failed floor (-1) and a default, unmeasured Sample (0).
    if (floor.wall <= 0) {
        std::printf("%-30s %.3f s wall, %.3f s cpu (no floor measured)\n", label, program.wall, program.cpu);
        return;
    }
    std::printf("%-30s wall %.3f s / floor %.3f s = %.2f   cpu %.3f s / floor %.3f s = %.2f   (goal %s)\n", label,
        program.wall, floor.wall, program.wall / floor.wall, program.cpu, floor.cpu, program.cpu / floor.cpu, goal);
}

} // namespace bench
