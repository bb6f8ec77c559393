#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace bench {

// Seconds taken by `work`, the best of `runs` runs.
double bestOf(int runs, const std::function<void()> &work);
// Peak resident memory of this process so far, in MB.
double peakMemoryMb();
// A fresh copy of the built empty.db at `path`.
void copyTemplate(const QString &path);

} // namespace bench
