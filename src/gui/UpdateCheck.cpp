#include "gui/UpdateCheck.h"

namespace {

UpdateCheck::OptionsHook &optionsHook()
{
    static UpdateCheck::OptionsHook hook;
    return hook;
}

} // namespace

void UpdateCheck::SetOptionsHook(OptionsHook hook)
{
    optionsHook() = std::move(hook);
}

UpdateCheckOptions UpdateCheck::Adjusted(UpdateCheckOptions options)
{
    if (optionsHook())
        optionsHook()(options);
    return options;
}

UpdateCheck::UpdateCheck(UpdateCheckOptions options, QObject *parent)
    : QThread(parent), m_checker(Adjusted(std::move(options)))
{
    setObjectName(QStringLiteral("UpdateCheck"));
}

UpdateCheck::~UpdateCheck()
{
    wait();
}

void UpdateCheck::run()
{
    m_finished.store(false, std::memory_order_release);
    CheckNow();
}

void UpdateCheck::CheckNow()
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
