/*
 * Routes warnings through one replaceable function held in a static; while that function is empty,
 * they become a JUCE message box.
 */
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

void showMessageBox (juce::Component* associated, juce::MessageBoxIconType icon, const juce::String& title,
                     const juce::String& message)
{
    // Returns at once, and the null callback means nobody is told when the box is dismissed.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (icon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK")
                                      .withAssociatedComponent (associated),
                                  (juce::ModalComponentManager::Callback*) nullptr);
}

void showWarning (juce::Component* associated, const juce::String& title, const juce::String& message)
{
    // An empty std::function tests false. An installed function receives only the texts, not the
    // component.
    if (auto& function = currentAlertFunction())
        function (title, message);
    else
        showMessageBox (associated, juce::MessageBoxIconType::WarningIcon, title, message);
}

AlertFunction setAlertFunction (AlertFunction function)
{
    // Hands back the old function, so passing the result in again restores it.
    return std::exchange (currentAlertFunction(), std::move (function));
}
} // namespace bv
