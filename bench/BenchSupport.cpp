#include "BenchSupport.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <sys/resource.h>

namespace bench {

double bestOf(int runs, const std::function<void()> &work)
{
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
    return usage.ru_maxrss / 1024.0;
}

void copyTemplate(const QString &path)
{
    QFile::remove(path);
    QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace bench
