#pragma once

// A Live panel on a processor that the test renders block by block (see live/LiveRig.h),
// with clicks delivered the way JUCE delivers them and mouse events for the pads.

#include "live/LiveRig.h"
#include "panels/live/LivePanel.h"
#include "support/AudioSide.h"
#include "support/EditorHarness.h"

namespace livepaneltest
{
/** A click as the user makes it: the button's own click message, delivered by the loop. */
inline void click (juce::Button& button)
{
    bool clicked = false;
    auto previous = button.onClick;
    button.onClick = [&] {
        clicked = true;
        if (previous)
            previous();
    };
    button.triggerClick();
    bvtest::pumpUntil ([&] { return clicked; }, 1000);
    button.onClick = previous;
}

inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> where,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, where, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, where, now, 1,
                             false);
}

/** The rig's processor with a Live panel laid out at the editor's page size. */
struct PanelRig : livetest::Rig
{
    explicit PanelRig (bool standalone = true) : livetest::Rig (standalone)
    {
        panel = std::make_unique<bv::LivePanel> (*p);
        panel->setSize (1160, 372);
    }

    ~PanelRig() { panel.reset(); }

    float value (const char* id) const { return p->paramValue (id); }

    /** The editor's snapshot of the processor now, as its timer takes it. */
    bv::EditorSnapshot snapshot() { return bvtest::snapshotOf (*p); }
    /** One refresh of the panel from a fresh snapshot, as the editor's timer gives it. */
    void refresh() { panel->refresh (snapshot()); }

    std::unique_ptr<bv::LivePanel> panel;
};

inline float maxOf (const std::vector<float>& v, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max (m, v[i]);
    return m;
}
} // namespace livepaneltest
