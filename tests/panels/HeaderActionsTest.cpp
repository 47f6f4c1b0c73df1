// The header's Randomize All on deck A and, on the Live tab, on the deck that can't be
// heard; and the Link button joining the tempo group, inside a private network namespace.

#include "GridTestSupport.h"

#include "editor/EditorActions.h"
#include "editor/HeaderActions.h"
#include "netsync/NetworkSync.h"
#include "netsync/PrivateNetwork.h"
#include "processor/Settings.h"
#include "support/TestHelpers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace gridtest;

namespace
{
/** The sound parameters that Randomize rolls, as a comparable list. */
std::vector<float> soundOf (const BrumvelAudioProcessor& p)
{
    std::vector<float> values;
    // The first test below repeats this list to check that the parameters exist, so an id added
    // here belongs there too.
    for (const char* id : { "kA_decay", "kB_tune", "cutoff", "snTone", "chDecay", "fmIndex" })
        values.push_back (p.paramValue (id));
    return values;
}

// A standalone processor with the header and the editor's actions on top of it, as the Link button
// does nothing in the plugin. HeaderActions reaches the edited deck through editing, so tests
// switch tabs and decks there.
class Header : public ::testing::Test
{
protected:
    Header() : owned (bvtest::makeStandalone()), proc (*owned)
    {
        grid.setSize (gridWidth, gridHeight);
        // Counts how often the sound pages are told to refresh. They show deck A, so a roll of
        // deck B must not add to it.
        editing.onSoundControlsChanged = [this] { ++soundRefreshes; };
    }

    // Sets what can be heard: with both faders up, crossfader 0 leaves only deck A and 0.5 leaves
    // both. A fader at 0 silences its deck wherever the crossfader is.
    void setLive (float crossfader, float faderA = 1.0f, float faderB = 1.0f)
    {
        proc.setParameterFromUi ("liveOn", 1.0f);
        proc.setParameterFromUi ("liveXfade", crossfader);
        proc.setParameterFromUi ("liveA_fader", faderA);
        proc.setParameterFromUi ("liveB_fader", faderB);
    }

    // header and editing take references to the members above them, so this order has to stay.
    // Both draw from the same random generator, and its fixed seed makes runs repeatable.
    std::unique_ptr<BrumvelAudioProcessor> owned;
    BrumvelAudioProcessor& proc;
    bv::SequencerComponent grid { proc.getPatterns() };
    juce::Random random { 99 };
    bv::EditorActions editing { proc, grid, random };
    bv::HeaderActions header { proc, editing, random };
    int soundRefreshes = 0;
};
} // namespace

TEST_F (Header, RandomizeAllRollsDeckASoundAsOneUndoStepAndKeepsThePatterns)
{
    // Checked first, so that a renamed parameter fails here by name and not as a puzzling
    // comparison of values later.
    for (const char* id : { "kA_decay", "kB_tune", "cutoff", "snTone", "chDecay", "fmIndex" })
        ASSERT_TRUE (proc.getParameterState().getParameter (id) != nullptr) << id;

    const auto sound = soundOf (proc);
    const auto words = allWords (proc.getPatterns());
    const auto deckBSound = soundOf (*proc.getDeckB());
    const auto depth = proc.getUndoDepth();

    header.randomizeAll (0);
    EXPECT_NE (soundOf (proc), sound);
    EXPECT_EQ (allWords (proc.getPatterns()), words) << "patterns are left alone";
    // Off the Live tab the roll goes to deck A whatever the faders say, and deck B keeps its
    // sound.
    EXPECT_EQ (soundOf (*proc.getDeckB()), deckBSound);
    EXPECT_EQ (proc.getUndoDepth(), depth + 1);
    EXPECT_EQ (soundRefreshes, 1) << "the layer and oscillator knobs relabel";

    const auto look = header.getRandomizeAllLook();
    EXPECT_EQ (look.text, "Randomize All");
    EXPECT_EQ (look.tooltip, "Randomize every instrument (undoable)");
    EXPECT_TRUE (look.enabled);

    // A single undo brings back the whole list of values, so the roll is one snapshot and not one
    // per parameter.
    EXPECT_TRUE (editing.undo());
    EXPECT_EQ (soundOf (proc), sound);
}

TEST_F (Header, OnTheLiveTabTheSilentDeckGetsANewSoundAndBeat)
{
    editing.showTab (7);
    setLive (0.0f); // all the way to deck A: deck B can't be heard
    ASSERT_EQ (header.getSilentDeck(), 1);
    auto look = header.getRandomizeAllLook();
    EXPECT_EQ (look.text, "Randomize B");
    EXPECT_TRUE (look.tooltip.startsWith ("New sound and new beat (genre: the one next to Generate) on deck B, which"));
    EXPECT_TRUE (look.enabled);

    auto& b = *proc.getDeckB();
    // The parameter counts from 1, so 3 means slot index 2, the words 224 to 335.
    b.setParameterFromUi ("pattern", 3.0f);
    const auto aWords = allWords (proc.getPatterns());
    const auto aSound = soundOf (proc);
    const auto bWords = allWords (b.getPatterns());
    const auto bSound = soundOf (b);
    const float bBpm = b.paramValue ("bpm");

    header.randomizeAll (2);
    EXPECT_NE (soundOf (b), bSound);
    EXPECT_EQ (b.paramValue ("bpm"), bBpm) << "the tempo stays";
    const auto after = allWords (b.getPatterns());
    for (int i = 0; i < bv::PatternStore::numWords; ++i)
    {
        // Integer division turns a word index into its slot: 224 / 112 and 335 / 112 both give 2,
        // while 336 / 112 gives 3. The assert stops at the first wrong word, which keeps the
        // output short.
        if (i / 112 != 2)
        {
            ASSERT_EQ (after[(size_t) i], bWords[(size_t) i]) << "only slot 3 is replaced, word " << i;
        }
    }
    // The loop showed the other slots to be equal, so this difference can only come from slot 3.
    EXPECT_NE (after, bWords);
    EXPECT_EQ (allWords (proc.getPatterns()), aWords);
    EXPECT_EQ (soundOf (proc), aSound);

    // The test never called setEditedDeck: randomizing the silent deck moves the editor to it, so
    // the undo below lands on deck B as well.
    EXPECT_TRUE (editing.isEditingDeckB()) << "the sequencer area now shows deck B";
    EXPECT_EQ (&grid.getPatternStore(), &b.getPatterns());
    EXPECT_EQ (grid.getEditedPattern(), 2);
    EXPECT_EQ (soundRefreshes, 0) << "deck A's knobs did not change";

    // Sound and beat come back together, so both were changed under one snapshot.
    EXPECT_TRUE (editing.undo()) << "one undo step on deck B";
    EXPECT_EQ (allWords (b.getPatterns()), bWords);
    EXPECT_EQ (soundOf (b), bSound);
}

TEST_F (Header, OnTheLiveTabBothAudibleDoesNothingAndBothSilentTakesTheEditedDeck)
{
    editing.showTab (7);
    setLive (0.5f);
    EXPECT_EQ (header.getSilentDeck(), -1);
    const auto look = header.getRandomizeAllLook();
    EXPECT_EQ (look.text, "Randomize");
    EXPECT_TRUE (look.tooltip.startsWith ("Both decks can be heard."));
    EXPECT_FALSE (look.enabled);

    // Both depths are kept, because a refused roll must not leave a snapshot on either deck.
    const auto depthA = proc.getUndoDepth(), depthB = proc.getDeckB()->getUndoDepth();
    const auto sound = soundOf (proc);
    // Called in spite of the disabled look: randomizeAll has to refuse by itself and not rely on
    // the button.
    header.randomizeAll (0);
    EXPECT_EQ (soundOf (proc), sound);
    EXPECT_EQ (proc.getUndoDepth(), depthA);
    EXPECT_EQ (proc.getDeckB()->getUndoDepth(), depthB);

    // With both faders down neither deck is heard, so the edited deck decides: first B, then A.
    setLive (0.5f, 0.0f, 0.0f);
    editing.setEditedDeck (1);
    EXPECT_EQ (header.getSilentDeck(), 1);
    editing.setEditedDeck (0);
    EXPECT_EQ (header.getSilentDeck(), 0);
    header.randomizeAll (0);
    EXPECT_NE (soundOf (proc), sound);
    // Just one refresh, from the roll of deck A; the refused call above added none.
    EXPECT_EQ (soundRefreshes, 1);
}

TEST_F (Header, LinkDoesNothingInThePlugin)
{
    // The fixture's processor is standalone, so this test builds its own plugin with a grid and
    // actions of its own.
    auto plugin = bvtest::makePlugin();
    bv::SequencerComponent pluginGrid (plugin->getPatterns());
    bv::EditorActions pluginEditing (*plugin, pluginGrid, random);
    bv::HeaderActions pluginHeader (*plugin, pluginEditing, random);
    int alerts = 0;
    pluginHeader.showAlert = [&] (const juce::String&, const juce::String&) { ++alerts; };

    juce::ToggleButton link ("Link");
    // linkClicked reads the button's state, so the state is set first, without a notification, as
    // if the click had already flipped it.
    link.setToggleState (true, juce::dontSendNotification);
    pluginHeader.linkClicked (link);
    EXPECT_EQ (alerts, 0);
    EXPECT_FALSE (bv::settings::getBool ("kovEnabled", false));
}

//==============================================================================
// These open sockets: they run only inside the private network namespace that
// tests/netsync/run-in-private-network.sh makes, and skip anywhere else.

TEST_F (Header, SocketLinkJoinsAndLeavesAndAFailedJoinTurnsItOff)
{
    if (! bvtest::inPrivateNetwork())
        GTEST_SKIP() << "needs a private network namespace (run through run-in-private-network.sh)";

    std::vector<std::pair<juce::String, juce::String>> alerts;
    header.showAlert = [&] (const juce::String& title, const juce::String& message) {
        alerts.emplace_back (title, message);
    };
    int linkRefreshes = 0;
    header.onLinkChanged = [&] { ++linkRefreshes; };
    juce::ToggleButton link ("Link");

    link.setToggleState (true, juce::dontSendNotification);
    header.linkClicked (link);
    EXPECT_TRUE (link.getToggleState());
    EXPECT_TRUE (proc.getNetworkSync()->enabled.load());
    // The default passed is the opposite of the value expected, here and in the checks below, so a
    // setting that was never written fails the test.
    EXPECT_TRUE (bv::settings::getBool ("kovEnabled", false));
    link.setToggleState (false, juce::dontSendNotification);
    header.linkClicked (link);
    EXPECT_FALSE (proc.getNetworkSync()->enabled.load());
    EXPECT_FALSE (bv::settings::getBool ("kovEnabled", true));
    EXPECT_TRUE (alerts.empty());

    // Another socket holds the group port: the join fails. The setting was on before
    // and must end up off.
    const int holder = ::socket (AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE (holder, 0);
    sockaddr_in local {};
    // The zeroed address means any interface. The socket sets no reuse option, so a second bind to
    // the port fails while it is open.
    local.sin_family = AF_INET;
    local.sin_port = htons (bv::NetworkSync::groupPort);
    ASSERT_EQ (::bind (holder, reinterpret_cast<sockaddr*> (&local), sizeof local), 0);
    // Leaving above had already stored false. Turning the setting on first shows that the failed
    // join itself writes it off.
    bv::settings::setBool ("kovEnabled", true);

    link.setToggleState (true, juce::dontSendNotification);
    // The holder has to stay open until this returns, as the join is tried during the call.
    header.linkClicked (link);
    ::close (holder);

    EXPECT_FALSE (link.getToggleState()) << "the button goes back off";
    EXPECT_FALSE (proc.getNetworkSync()->enabled.load());
    EXPECT_FALSE (bv::settings::getBool ("kovEnabled", true));
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].first, "Link");
    // Only the start is compared; what follows the port is the reason for the failure.
    EXPECT_TRUE (alerts[0].second.startsWith ("Could not join the network: bind port 20850: ")) << alerts[0].second;
    // One refresh for each of the three clicks: join, leave and the failed join.
    EXPECT_EQ (linkRefreshes, 3);
}
