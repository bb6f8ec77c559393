/*
 * Runs the stored job once on the worker thread, passing this thread.
 */
#include "core/carddav/ServerJobThread.h"

ServerJobThread::ServerJobThread(Job job, QObject *parent) : QThread(parent), m_job(std::move(job))
{
}

void ServerJobThread::run()
{
    // The job gets this thread object so that it can report progress, check the cancel flag and
    // ask the owner questions.
    m_job(*this);
}
