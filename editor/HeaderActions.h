#pragma once

// What the header's Link and Randomize All buttons do: joining or leaving the network tempo
// group (standalone application only), and rolling a new sound, on deck A away from the
// Live tab or, on the Live tab, a new sound and beat for the deck that can't be heard.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BrumvelAudioProcessor;

namespace bv
{
class EditorActions;

class HeaderActions
{
public:
    HeaderActions (BrumvelAudioProcessor& processor, EditorActions& editing, juce::Random& random);

    /** Shows a failure; by default an asynchronous message box without icon and an "OK". */
    std::function<void (const juce::String& title, const juce::String& message)> showAlert;
    /** After a Link click: the button's text, colour and tooltip follow the group. */
    std::function<void()> onLinkChanged;

    /** The Link button's click, given the button with its new toggle state. Joins or leaves
        the group and stores "kovEnabled" as (asked on and it worked); a failed join turns the
        button off and shows "Could not join the network: " and the node's status. Does
        nothing without a network sync (the plug-in). */
    void linkClicked (juce::Button& link);

    /** Off the Live tab: an undo snapshot of deck A, then every voice's sound is rolled (the
        patterns stay). On the Live tab: randomizeDeck for the silent deck, if any. The genre is
        the genre box's item index 0..5. */
    void randomizeAll (int genre);

    /** The deck (0 or 1) that alone can't be heard; when neither can, the deck chosen for
        editing; -1 when both can be heard. */
    int getSilentDeck() const;

    /** One undoable step on deck 0 or 1: a new sound and a newly generated current pattern
        (the tempo stays); then that deck is edited and shown. */
    void randomizeDeck (int deck, int genre);

    struct RandomizeAllLook
    {
        juce::String text, tooltip;
        bool enabled = true;
    };
    /** The Randomize All button's text, tooltip and enabled state for the current tab. */
    RandomizeAllLook getRandomizeAllLook() const;

private:
    BrumvelAudioProcessor& processor;
    EditorActions& editing;
    juce::Random& random;

    JUCE_DECLARE_NON_COPYABLE (HeaderActions)
};
} // namespace bv
