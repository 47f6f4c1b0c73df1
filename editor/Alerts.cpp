#include "editor/Alerts.h"

namespace bv
{
namespace
{
AlertFunction& currentAlertFunction()
{
    static AlertFunction function;
    return function;
}
} // namespace

void showWarning (const juce::String& title, const juce::String& message)
{
    if (auto& function = currentAlertFunction())
        function (title, message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

AlertFunction setAlertFunction (AlertFunction function)
{
    return std::exchange (currentAlertFunction(), std::move (function));
}
} // namespace bv
