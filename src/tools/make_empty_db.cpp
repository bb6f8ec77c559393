// Build step: writes the template database (schema only, no contacts) that
// the program copies at every start.
#include "core/store/Database.h"
#include "core/store/Schema.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile::remove(path);
    Database db;
    db.setFile(path);
    db.setMode(Database::Mode::Scratch);
    db.open();
    const QString error = createEmptyTables(db);
    db.close();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(error));
        QFile::remove(path);
        return 1;
    }
    return 0;
}
