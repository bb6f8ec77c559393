/*
 * Runs the job given at construction on its own thread, passing it the thread.
 */
#include "gui/TDavWorker.h"

TDavWorker::TDavWorker(Job job, QObject *parent) : QThread(parent), m_job(std::move(job))
{
}

void TDavWorker::run()
{
    m_job(*this);
}
