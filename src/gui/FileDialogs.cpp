/*
 * Routes every file chooser through run, which either hands the Request to an installed test
 * handler or shows a QFileDialog built from it. OpenFile and SaveFile keep only the first path
 * chosen, which is empty on cancel.
 */
#include "gui/FileDialogs.h"

#include <QFileDialog>

namespace FileDialogs {

namespace {

// A function-local static created on first use; an empty std::function means no handler is
// installed.
TestHandler &testHandler()
{
    static TestHandler handler;
    return handler;
}

QString qtFilter(const Filter &filter)
{
    // Names such as "VCF File (*.vcf)" already show their patterns.
    if (filter.name.endsWith(QLatin1Char(')')))
        return filter.name.left(filter.name.lastIndexOf(QLatin1Char('('))) + QLatin1Char('(')
            + filter.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return filter.name + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList run(QWidget *parent, const Request &request)
{
    if (testHandler())
        return testHandler()(request);
    QFileDialog dialog(parent);
    dialog.setNameFilter(qtFilter(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    switch (request.kind) {
    case Request::OpenOne:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Request::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case Request::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The option is the inverse of confirmOverwrite.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    }
    // Cancel or closing the dialog gives an empty list.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString first(const QStringList &paths)
{
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

void SetTestHandler(TestHandler handler)
{
    testHandler() = std::move(handler);
}

QString OpenFile(QWidget *parent, const Filter &filter, const QString &defaultSuffix)
{
    // The braces follow Request's field order: kind, filter, defaultSuffix, confirmOverwrite.
    return first(run(parent, {Request::OpenOne, filter, defaultSuffix, false}));
}

QStringList OpenFiles(QWidget *parent, const Filter &filter)
{
    return run(parent, {Request::OpenMany, filter, QString(), false});
}

QString SaveFile(QWidget *parent, const Filter &filter, const QString &defaultSuffix, bool confirmOverwrite)
{
    return first(run(parent, {Request::Save, filter, defaultSuffix, confirmOverwrite}));
}

} // namespace FileDialogs
