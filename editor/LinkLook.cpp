/*
 * Composes the Link button's appearance from plain values, without touching the network or the
 * button, so the same input gives the same look. The button text and warning come from the counts,
 * the tooltip's status lines from the two name lists.
 */
#include "editor/LinkLook.h"

namespace bv
{
LinkLook makeLinkLook (bool on, int synced, int unsynced, const juce::StringArray& names,
                       const juce::StringArray& report)
{
    // Cleared first, so stale counts leave neither a number nor the warning on a button that is
    // off.
    if (! on)
        synced = unsynced = 0;

    LinkLook look;
    look.text = "Link";
    if (synced > 0 || unsynced > 0)
    {
        // The separator is given as UTF-8 bytes, so it needs CharPointer_UTF8. After it, 2 synced
        // and 1 unsynced show as "2 !", 0 and 1 as "!", 3 and 0 as "3".
        look.text << juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        if (synced > 0)
            look.text << juce::String (synced);
        if (unsynced > 0)
            look.text << (synced > 0 ? " !" : "!");
    }
    look.warning = unsynced > 0;

    look.tooltip = "Link: share tempo and bar position with Velmora / Ornith on other computers in the same network. "
                   "PLAY starts on the next bar. Timing (if the beats are a little apart): SETTINGS (gear).";
    if (! on)
        return look;

    look.tooltip << "\n\n";
    if (! names.isEmpty())
        look.tooltip << "Connected: " << names.joinIntoString (", ");
    else if (! report.isEmpty())
        look.tooltip << "Not in sync with any app yet";
    else
        look.tooltip << "No other apps found yet";

    // Silent peers take precedence: the general firewall hint below appears when both lists are
    // empty.
    if (! report.isEmpty())
        look.tooltip << "\n\nNo reply from: " << report.joinIntoString (", ") << ". "
                     << "It is on the network, but the two computers only reach each other one way, so they can't "
                        "sync. On the computer that doesn't show this one, allow the app through the firewall "
                        "(Windows: Private and Public networks; Mac: System Settings > Network > Firewall) and, on a "
                        "Mac, turn it on in System Settings > Privacy & Security > Local Network. Then restart it.";
    else if (names.isEmpty())
        look.tooltip << "\nIf another computer lists this one but nothing syncs, this computer is blocking Link: allow "
                        "Velmora through the firewall and, on a Mac, turn it on in System Settings > Privacy & "
                        "Security > Local Network, then restart Velmora.";
    return look;
}
} // namespace bv
