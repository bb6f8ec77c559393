#pragma once

#include "core/model/InfoTypes.h"

#include <QString>

#include <array>

// The 21 values of one contact, indexed in the order of InfoTypes::all().
// An absent value and an empty one are the same here.
struct ContactValues {
    std::array<QString, InfoTypes::kCount> values;

    QString &operator[](int index) { return values[size_t(index)]; }
    const QString &operator[](int index) const { return values[size_t(index)]; }
    // By type name; an unknown name reads as empty and writes nowhere.
    QString value(const QString &infoType) const;
    void set(const QString &infoType, const QString &value);
    bool isEmpty() const;
};
