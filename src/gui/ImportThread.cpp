/*
 * Imports the vCard files through the workspace on the worker thread, emitting progressChanged on
 * each progress step. It stores either the records or the exception's message.
 */
#include "gui/ImportThread.h"

#include "core/Workspace.h"

#include <exception>

ImportThread::ImportThread(Workspace &workspace, QObject *parent) : QThread(parent), m_workspace(workspace)
{
    m_elapsed.start();
}

void ImportThread::run()
{
    try {
        const VCardImportResult result = m_workspace.importVCardFiles([this](int percent) {
            Q_EMIT progressChanged(percent);
            return true;
        });
        m_records = result.records;
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
    }
}
