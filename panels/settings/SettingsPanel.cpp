/*
 * Builds the settings controls, keeps them in step with the device and the processor, and lays
 * them out by hand at a fixed width of 420. A half-second timer rereads the outputs, the MIDI
 * inputs and the mapping count, and the two refresh methods rebuild their controls only when a
 * list differs. A choice in an output box goes through setOutputPairs, which ends in the same
 * refresh. The number of input rows shown, settled in updateSize, shifts everything below the
 * list, so resized and paint must use the same offsets.
 */
#include "panels/settings/SettingsPanel.h"

#include "editor/Alerts.h"
#include "editor/look/Theme.h"
#include "netsync/NetworkSync.h"
#include "processor/PluginProcessor.h"
#include "processor/Settings.h"

namespace bv
{
namespace
{
// Item ids are pair indices moved up by 100, so pair 0 becomes 100 and pair 3 becomes 103. A
// ComboBox keeps id 0 for nothing selected, and the Off entry's 1 stays below the pairs.
constexpr int pairIdOffset = 100;
constexpr int cueOffId = 1;
constexpr int rowHeight = 24;

juce::Colour lit()
{
    return theme::accent.brighter (0.3f);
}
}

SettingsPanel::SettingsPanel (BrumvelAudioProcessor& p) : processor (p)
{
    showAlert = [this] (const juce::String& title, const juce::String& message) { showWarning (this, title, message); };

    mainBox.setTooltip ("The outputs of the audio device the main output goes to");
    mainBox.onChange = [this] {
        const int id = mainBox.getSelectedId();
        // An id below the offset means no pair is selected; picking the pair already in use must
        // not set up the device again.
        if (id < pairIdOffset || id - pairIdOffset == outputs.mainPair)
            return;
        const int chosen = id - pairIdOffset;
        // The cue's own pair taken as the main turns the cue off.
        setOutputPairs (chosen, chosen == outputs.cuePair ? -1 : outputs.cuePair);
    };
    cueBox.setTooltip ("The outputs for the headphones: the Cue of the LIVE tab");
    cueBox.onChange = [this] {
        const int id = cueBox.getSelectedId();
        const int chosen = id >= pairIdOffset ? id - pairIdOffset : -1;
        if (chosen == outputs.cuePair)
            return;
        // With no main pair routed, pair 0 is taken, so that the cue is not routed without a main.
        const int main = outputs.mainPair >= 0 ? outputs.mainPair : 0;
        // Likewise the main's pair taken as the cue: the main stays, the cue goes off.
        setOutputPairs (main, chosen == main ? -1 : chosen);
    };

    audioSettingsButton.setTooltip ("The audio device, sample rate, buffer size and MIDI inputs");
    audioSettingsButton.onClick = [] { showAudioSettingsDialog(); };
    audioSettingsButton.setEnabled (! isPlugin()); // the host owns the device

    learnButton.setTooltip ("Map knobs and pads of a MIDI controller: click a control, then move a knob / press a pad "
                            "on the controller. Works on every tab");
    learnButton.onClick = [this] {
        if (onMidiLearn)
            onMidiLearn();
    };

    clearButton.setTooltip ("Remove all MIDI mappings");
    clearButton.onClick = [this] {
        processor.clearMidiMap();
        processor.rebuildMidiLookup();
        refreshMidiSection();
    };

    tooltipsToggle.setTooltip ("Show a short explanation when the mouse rests on a control");
    tooltipsToggle.onClick = [this] {
        if (onShowTooltipsChanged)
            onShowTooltipsChanged (tooltipsToggle.getToggleState());
    };

    // The text functions come before the range, whose setting writes the box's first text.
    timingSlider.textFromValueFunction = [] (double v) { return offsetText (v); };
    timingSlider.valueFromTextFunction = [] (const juce::String& t) { return offsetFromText (t); };
    timingSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    timingSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 64, 24);
    timingSlider.setRange (-settings::kovOffsetLimitMs, settings::kovOffsetLimitMs, 1.0);
    timingSlider.setDoubleClickReturnValue (true, 0.0);
    timingSlider.setTooltip ("Line up Velmora's beat with the other apps in Link by ear: + plays Velmora later, "
                             "- earlier. Double-click: 0");
    auto* sync = processor.getNetworkSync();
    // Without a network sync there is nothing to shift, so the slider is disabled and rests at 0.
    timingSlider.setEnabled (sync != nullptr);
    timingSlider.setValue (sync != nullptr ? sync->offsetMs.load() : 0.0, juce::dontSendNotification);
    timingSlider.onValueChange = [this] {
        if (processor.getNetworkSync() != nullptr)
            processor.setKovOffsetMs (settings::clampKovOffsetMs (timingSlider.getValue()));
    };

    for (auto* c :
         std::initializer_list<juce::Component*> { &mainBox, &cueBox, &audioSettingsButton, &learnButton, &clearButton,
                                                   &tooltipsToggle, &timingSlider, &inputsView })
        addAndMakeVisible (c);
    // The false leaves ownership here: inputsHolder is a member and the viewport must not delete
    // it.
    inputsView.setViewedComponent (&inputsHolder, false);
    inputsView.setScrollBarsShown (true, false);

    if (getTooltipsShown)
        tooltipsToggle.setToggleState (getTooltipsShown(), juce::dontSendNotification);

    refreshMidiSection();
    refreshAudioOutputs();
    // Needed even after the refresh above: with no MIDI inputs refreshMidiSection returns early
    // and sets no size.
    updateSize();
    startTimer (500);
}

SettingsPanel::~SettingsPanel()
{
    stopTimer();
}

bool SettingsPanel::isPlugin() const
{
    return ! processor.isStandalone();
}

// The value is rounded before its sign is chosen, so 0.4 gives "0 ms" rather than "+0 ms", and
// 12.3 gives "+12 ms".
juce::String SettingsPanel::offsetText (double ms)
{
    const int v = juce::roundToInt (ms);
    return (v > 0 ? "+" : "") + juce::String (v) + " ms";
}

// "+12 ms" is cut to "+12" and read as 12; text without a digit reads as 0.
double SettingsPanel::offsetFromText (const juce::String& text)
{
    return text.retainCharacters ("-+0123456789.").getDoubleValue();
}

void SettingsPanel::timerCallback()
{
    if (getTooltipsShown)
        tooltipsToggle.setToggleState (getTooltipsShown(), juce::dontSendNotification);
    refreshAudioOutputs();
    refreshMidiSection();
}

void SettingsPanel::setMaximumHeight (int height)
{
    maximumHeight = juce::jmax (0, height);
    updateSize();
}

void SettingsPanel::updateSize()
{
    const int rows = juce::jmax (1, (int) inputToggles.size());
    visibleRows = rows;
    // heightForInputRows (0) already contains one row, hence the added rowHeight. With five inputs
    // and a limit of 600, the full 626 is too tall, and (600 - 530 + 24) / 24 gives 3 rows, 578
    // high. One row is kept even when the limit is lower than that needs.
    if (maximumHeight > 0 && heightForInputRows (rows) > maximumHeight)
        visibleRows = juce::jmax (1, (maximumHeight - heightForInputRows (0) + rowHeight) / rowHeight);
    const int h = heightForInputRows (visibleRows);
    // setSize calls resized only when the size really changes. When it stays the same, new toggles
    // still need their bounds, for example a ninth input in a list that scrolls after three rows.
    if (getWidth() != 420 || getHeight() != h)
        setSize (420, h);
    else
        resized();
}

void SettingsPanel::resized()
{
    const int m = visibleRows;
    mainBox.setBounds (100, 92, 300, 28);
    cueBox.setBounds (100, 126, 300, 28);
    audioSettingsButton.setBounds (100, 182, 190, 26);
    learnButton.setBounds (100, 256, 150, 26);
    clearButton.setBounds (258, 256, 100, 26);

    const int n = (int) inputToggles.size();
    const bool scrolls = n > m;
    inputsView.setBounds (100, 316, 300, rowHeight * m);
    // When the list scrolls, the holder gives up the scroll bar's width, so that the toggles end
    // beside the bar.
    inputsHolder.setSize (scrolls ? 300 - inputsView.getScrollBarThickness() : 300, rowHeight * n);
    for (int i = 0; i < n; ++i)
        inputToggles[(size_t) i]->setBounds (0, rowHeight * i, inputsHolder.getWidth(), rowHeight);

    // These two heights are b + 24 and b + 100 in paint, where the labels are drawn; change both
    // places together.
    tooltipsToggle.setBounds (100, rowHeight * m + 364, 300, 28);
    timingSlider.setBounds (100, rowHeight * m + 440, 300, 28);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    const int m = visibleRows;
    const int b = rowHeight * m + 340;
    g.fillAll (theme::panel);

    g.setColour (theme::text);
    g.setFont (makeUiFont (16.0f, juce::Font::bold));
    g.drawText ("SETTINGS", 20, 14, 380, 22, juce::Justification::centredLeft);

    auto section = [&g] (const juce::String& caption, int y) {
        g.setColour (theme::accent);
        g.setFont (makeUiFont (11.5f, juce::Font::bold));
        g.drawText (caption, 20, y, 380, 16, juce::Justification::centredLeft);
        g.setColour (theme::outline);
        g.fillRect (20, y + 17, 380, 1);
    };
    section ("AUDIO OUTPUTS", 50);
    section ("MIDI CONTROLLER", 232);
    section ("HELP", b);
    section ("LINK", b + 76);

    g.setFont (makeUiFont (12.0f, 0));
    g.setColour (theme::textDim);
    g.drawText (outputs.text, 20, 70, 380, 18, juce::Justification::centredLeft, true);

    g.setFont (makeUiFont (12.0f, juce::Font::bold));
    g.setColour (theme::textDim);
    const std::pair<const char*, juce::Rectangle<int>> labels[] = {
        { "MAIN", { 20, 92, 80, 28 } },         { "CUE OUT", { 20, 126, 80, 28 } },
        { "LEARN", { 20, 256, 80, 26 } },       { "INPUTS", { 20, 316, 80, 24 } },
        { "TOOLTIPS", { 20, b + 24, 80, 28 } }, { "TIMING", { 20, b + 100, 80, 28 } },
    };
    for (const auto& [text, r] : labels)
        g.drawText (text, r, juce::Justification::centredLeft);

    g.setFont (makeUiFont (12.0f, 0));
    g.setColour (cueActive ? lit() : theme::textDim);
    // The plug-in's status takes two lines; the space down to the button below holds them.
    g.drawFittedText (outputStatus, { 100, 158, 300, 24 }, juce::Justification::centredLeft, 2, 1.0f);

    g.setColour (theme::textDim);
    g.drawText (mappingSummary, 100, 290, 300, 18, juce::Justification::centredLeft, true);
    if (inputToggles.empty())
        g.drawText (inputsPlaceholder(), 100, 316, 300, 24, juce::Justification::centredLeft, true);

    g.drawText (linkHint(), 100, b + 132, 300, 18, juce::Justification::centredLeft, true);
}

juce::String SettingsPanel::linkHint() const
{
    return processor.getNetworkSync() != nullptr ? "Nudge until the beats line up: + later, - earlier"
                                                 : "Link is in the standalone app.";
}

juce::String SettingsPanel::inputsPlaceholder() const
{
    return isPlugin() ? "In a DAW the host passes the MIDI in." : "No MIDI input devices found.";
}

// Rebuilds the boxes only when the device list differs from the one shown, then works out the
// status line, which can change on its own when the processor's cue output starts or stops.
void SettingsPanel::refreshAudioOutputs()
{
    OutputPairList fresh;
    if (! isPlugin())
        fresh = listOutputPairs (processor.isCueBeforeMain());

    // outputsListed makes the first call fill the boxes even if the fresh list equals the empty
    // default.
    const bool changed = ! outputsListed || fresh != outputs || [&] {
        for (size_t i = 0; i < fresh.pairs.size(); ++i)
            if (fresh.pairs[i].name != outputs.pairs[i].name)
                return true;
        return false;
    }();
    if (changed)
    {
        outputs = fresh;
        outputsListed = true;
        // The boxes are refilled without notifications: one would reach onChange, where an emptied
        // cue box reads as a choice of no cue.
        mainBox.clear (juce::dontSendNotification);
        cueBox.clear (juce::dontSendNotification);
        if (! outputs.pairs.empty())
            cueBox.addItem ("Off", cueOffId);
        for (const auto& pair : outputs.pairs)
        {
            mainBox.addItem (pair.name, pair.index + pairIdOffset);
            cueBox.addItem (pair.name, pair.index + pairIdOffset);
        }
        if (outputs.mainPair >= 0)
            mainBox.setSelectedId (outputs.mainPair + pairIdOffset, juce::dontSendNotification);
        if (! outputs.pairs.empty())
            cueBox.setSelectedId (outputs.cuePair >= 0 ? outputs.cuePair + pairIdOffset : cueOffId,
                                  juce::dontSendNotification);
    }

    // A routed cue pair is not enough: the processor must report its cue output as active too.
    cueActive = outputs.cuePair >= 0 && processor.isCueOutputActive();

    juce::String status;
    if (isPlugin())
        status = "In a DAW the host routes the outputs (Cue: the multi-output version).";
    else if (outputs.pairs.empty())
        status = "No audio output device: open Audio/MIDI Settings.";
    else if (cueActive)
        status = "Cue (headphones) on " + outputs.pairs[(size_t) outputs.cuePair].name;
    else if (outputs.pairs.size() == 1)
        status = "This device has only 2 outputs: the Cue needs 4.";
    else
        status = "No Cue output: LIVE's Cue can't be heard.";

    // The changed flag is tested too, because the painted outputs.text can differ while the status
    // stays the same.
    if (status != outputStatus || changed)
    {
        outputStatus = status;
        repaint();
    }
}

void SettingsPanel::setOutputPairs (int mainPair, int cuePair)
{
    // The cue order is kept only for a routing the device took: stored after a refusal, it
    // would swap main and cue on the device's old channels, now and at the next start.
    const auto error = applyOutputPairs (mainPair, cuePair);
    if (error.isEmpty())
    {
        // Main on pair 1 with the cue on pair 0 gives true; main on 0 with the cue on 1, or no cue
        // at all, gives false.
        const bool cueFirst = cuePair >= 0 && cuePair < mainPair;
        processor.setCueBeforeMain (cueFirst); // stored for the next start in the standalone only
    }
    else if (showAlert)
    {
        showAlert ("Audio outputs", error);
    }
    // Comes after setCueBeforeMain, whose value decides which routed pair the fresh list calls
    // main.
    refreshAudioOutputs();
}

void SettingsPanel::refreshMidiSection()
{
    const auto count = processor.getMidiMap().size();
    juce::String summary = count == 0
                               ? juce::String ("No MIDI mappings yet.")
                               : juce::String ((int) count) + (count == 1 ? " control mapped." : " controls mapped.");
    if (summary != mappingSummary)
    {
        mappingSummary = summary;
        repaint();
    }

    auto fresh = listMidiInputs();
    // Leaving an unchanged list alone keeps the toggles alive between timer ticks, so a button is
    // not replaced while the mouse is on it.
    if (fresh == inputs && inputToggles.size() == fresh.size())
        return;

    inputs = std::move (fresh);
    inputToggles.clear();
    for (const auto& input : inputs)
    {
        auto toggle = std::make_unique<juce::ToggleButton> (input.name);
        toggle->setTooltip ("Listen to " + input.name);
        toggle->setToggleState (input.enabled, juce::dontSendNotification);
        auto* t = toggle.get();
        // The raw pointer is valid inside the handler because the toggle owns the handler. The
        // list is reread after the switch, so the next refresh finds no difference and does not
        // rebuild the toggles for the user's own click.
        toggle->onClick = [this, t, id = input.identifier] {
            setMidiInputEnabled (id, t->getToggleState());
            inputs = listMidiInputs();
        };
        inputsHolder.addAndMakeVisible (*toggle);
        inputToggles.push_back (std::move (toggle));
    }
    updateSize();
    repaint();
}
}
