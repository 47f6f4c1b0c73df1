#pragma once

// What the header's Link button shows for the network tempo group: its text with the peer
// counts, the warning colour and always-shown tip while a peer can't sync, and the tooltip
// with the help text and the group's status.

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
struct LinkLook
{
    juce::String text, tooltip;
    bool warning = false; // a peer doesn't sync: orange text, tip shown even with tooltips off
};

/** on: the group is joined; synced / unsynced: the peer counts (taken as 0 while off);
    names and report: the group's peer names and the peers that don't reply (read only while on). */
LinkLook makeLinkLook (bool on, int synced, int unsynced, const juce::StringArray& names,
                       const juce::StringArray& report);
} // namespace bv
