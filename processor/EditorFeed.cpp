#include "processor/EditorFeed.h"

#include "netsync/NetworkSync.h"
#include "processor/PluginProcessor.h"

namespace bv
{
namespace
{
void readDeck (const BrumvelAudioProcessor& deck, DeckFeed& out) noexcept
{
    out.present = true;
    out.sequencerRunning = deck.sequencer.sequencerRunning.load();
    out.currentStep = deck.sequencer.currentStep.load();
    out.playingPattern = deck.sequencer.playingPattern.load();
    out.playingSlice = deck.playingSlice.load();
    out.playingSlicePosition = deck.playingSlicePosition.load();
    out.hostBpm = deck.positionSource.hostBpm.load();
    out.gainReductionDb = deck.compressor.gainReductionDb.load();
    out.compressorInputPeak = deck.compressor.inputPeak.load();
    out.compressorOutputPeak = deck.compressor.outputPeak.load();
}
} // namespace

void readEditorSnapshot (const BrumvelAudioProcessor& p, EditorSnapshot& out) noexcept
{
    readDeck (p, out.decks[0]);
    out.decks[1] = {};
    if (p.deckB != nullptr)
        readDeck (*p.deckB, out.decks[1]);
    out.load = (float) p.loadMeasurer.getLoadAsProportion();

    out.liveRunning = p.isLiveRunning();
    out.deckASilent = p.deckASilent.load();
    out.deckPeaks[0] = p.deckPeaks[0].load();
    out.deckPeaks[1] = p.deckPeaks[1].load();
    out.autoMixState = p.getAutoMixState();
    out.autoMixProgress = p.getAutoMixProgress();
    out.buildUpState = p.getBuildUpState();
    out.buildUpProgress = p.getBuildUpProgress();
    out.cueOutputActive = p.cueOutputActive.load();
    out.cueBeforeMain = p.cueBeforeMain.load();

    out.recording = p.isRecordingNow();
    out.recordedSamples = p.getRecordedSamples();
    out.midiLearnArmed = p.isMidiLearnArmed();

    const auto* sync = p.getNetworkSync();
    out.linkEnabled = sync != nullptr && sync->enabled.load();
    const bool counting = out.linkEnabled && sync->node != nullptr;
    out.syncedPeers = counting ? sync->node->syncedPeerCount.load() : 0;
    out.unsyncedPeers = counting ? sync->node->unsyncedPeerCount.load() : 0;
}
} // namespace bv
