/*
 * Copies what the audio side has published into a plain struct that the editor can read at
 * leisure. The same deck reader serves the outer processor and, when there is one, deck B; mixer,
 * recorder and network state follow. The values are loaded one after another, so a snapshot can
 * mix values from neighbouring audio blocks. Derived fields use ones filled earlier, so the order
 * matters.
 */
#include "processor/EditorFeed.h"

#include "netsync/NetworkSync.h"
#include "processor/PluginProcessor.h"

namespace bv
{
void readEditorSnapshot (BrumvelAudioProcessor& p, EditorSnapshot& out) noexcept
{
    const auto readDeck = [] (const BrumvelAudioProcessor& deck, DeckFeed& deckOut) {
        const auto& engine = deck.engine;
        deckOut.present = true;
        deckOut.sequencerRunning = engine.sequencer.sequencerRunning.load();
        deckOut.currentStep = engine.sequencer.currentStep.load();
        deckOut.playingPattern = engine.sequencer.playingPattern.load();
        deckOut.playingSlice = engine.playingSlice.load();
        deckOut.playingSlicePosition = engine.playingSlicePosition.load();
        deckOut.hostBpm = deck.positionSource.hostBpm.load();
        deckOut.gainReductionDb = deck.compressor.gainReductionDb.load();
        deckOut.compressorInputPeak = deck.compressor.inputPeak.load();
        deckOut.compressorOutputPeak = deck.compressor.outputPeak.load();
    };
    readDeck (p, out.decks[0]);
    // The caller may pass the same struct again, so without this reset a deck B that has gone
    // would keep its old values.
    out.decks[1] = {};
    if (p.deckB != nullptr)
        readDeck (*p.deckB, out.decks[1]);
    out.load = (float) p.loadMeasurer.getLoadAsProportion();

    out.liveRunning = p.isLiveRunning();
    out.deckASilent = p.liveMixer.deckASilent.load();
    // Reading empties the peak, so a second caller would take peaks away from the first.
    for (int d = 0; d < 2; ++d)
        out.deckPeaks[d] = out.liveRunning ? p.liveMixer.deckPeaks[d].exchange (0.0f) : 0.0f;
    out.autoMixState = p.getAutoMixState();
    out.autoMixProgress = p.getAutoMixProgress();
    out.autoMixTarget = p.getAutoMixTarget();
    out.buildUpState = p.getBuildUpState();
    out.buildUpProgress = p.getBuildUpProgress();
    out.cueOutputActive = p.cueOutputActive.load();
    out.cueBeforeMain = p.cueBeforeMain.load();

    out.recording = p.isRecordingNow();
    out.recordedSamples = p.getRecordedSamples();
    const double rate = p.getRecordingSampleRate();
    // 96000 samples at 48000 Hz give 2.0 seconds; a rate of 0 skips the division.
    out.recordedSeconds = rate > 0.0 ? (double) out.recordedSamples / rate : 0.0;
    out.midiLearnArmed = p.isMidiLearnArmed();

    const auto* sync = p.getNetworkSync();
    out.linkEnabled = sync != nullptr && sync->enabled.load();
    const bool counting = out.linkEnabled && sync->node != nullptr;
    out.syncedPeers = counting ? sync->node->syncedPeerCount.load() : 0;
    out.unsyncedPeers = counting ? sync->node->unsyncedPeerCount.load() : 0;
}
} // namespace bv
