/*
 * Runs Workspace::VCFYukle on its own thread and re-emits each progress percent as
 * ProgressDegistir. It keeps the loaded records, or an exception's message in m_error, for reading
 * once the thread ends.
 */
#include "gui/TVCFConvertor.h"

#include "core/Workspace.h"

#include <exception>

TVCFConvertor::TVCFConvertor(Workspace &workspace, QObject *parent) : QThread(parent), m_workspace(workspace)
{
    m_elapsed.start();
}

void TVCFConvertor::run()
{
    try {
        const VCardImportResult result = m_workspace.VCFYukle([this](int percent) {
            Q_EMIT ProgressDegistir(percent);
            return true;
        });
        m_records = result.records;
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
    }
}
