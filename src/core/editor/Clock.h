#pragma once

#include <QDateTime>

// The source of "now" for anything that depends on the current date, so
// tests can fix the moment.
class Clock {
public:
    virtual ~Clock() = default;
    // The current local date and time.
    virtual QDateTime now() const = 0;

    // The machine's clock.
    static const Clock &system();
};
