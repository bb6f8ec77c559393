#include "gui/TChecker.h"

namespace {

TChecker::OptionsHook &optionsHook()
{
    static TChecker::OptionsHook hook;
    return hook;
}

} // namespace

void TChecker::SetOptionsHook(OptionsHook hook)
{
    optionsHook() = std::move(hook);
}

UpdateCheckOptions TChecker::Adjusted(UpdateCheckOptions options)
{
    if (optionsHook())
        optionsHook()(options);
    return options;
}

TChecker::TChecker(UpdateCheckOptions options, QObject *parent)
    : QThread(parent), m_checker(Adjusted(std::move(options)))
{
    setObjectName(QStringLiteral("TChecker"));
}

TChecker::~TChecker()
{
    wait();
}

void TChecker::run()
{
    m_finished.store(false, std::memory_order_release);
    CheckNow();
}

void TChecker::CheckNow()
{
    try {
        m_result = m_checker.CheckNow();
    } catch (...) {
        // The check is silent: whatever went wrong counts as a failed check.
        m_result = UpdateCheckResult {};
        m_result.failed = true;
    }
    // Written after the result, so the main window sees a complete one.
    m_finished.store(true, std::memory_order_release);
}
