#pragma once

#include <stdexcept>

// An error reported by SQLite (opening, preparing or running a statement).
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
