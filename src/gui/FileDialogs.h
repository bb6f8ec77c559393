#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// File choosers of the windows, behind one place so tests can answer them.
namespace FileDialogs {

// A filter entry: a translated name and its patterns ("*.vcf").
struct Filter {
    QString name;
    QStringList patterns;
};

struct Request {
    enum Kind { OpenOne, OpenMany, Save } kind;
    Filter filter;
    QString defaultSuffix;
    bool confirmOverwrite = false;
};

// Empty when the user cancels.
QString OpenFile(QWidget *parent, const Filter &filter, const QString &defaultSuffix);
QStringList OpenFiles(QWidget *parent, const Filter &filter);
QString SaveFile(QWidget *parent, const Filter &filter, const QString &defaultSuffix, bool confirmOverwrite);

// While a handler is installed no dialog is shown; the handler returns the
// chosen paths (none for Cancel).
using TestHandler = std::function<QStringList(const Request &)>;
void SetTestHandler(TestHandler handler);

} // namespace FileDialogs
