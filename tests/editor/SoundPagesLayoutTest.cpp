// The Bass, Snare / Hats and FM pages as built: one table per card of every control's place in
// the card, its caption or tooltip and its colour.
#include "SoundPagesTestSupport.h"
#include "editor/displays/BassWaveDisplay.h"
#include "editor/displays/FmWaveDisplay.h"
#include "editor/displays/HatDisplay.h"

#include <gtest/gtest.h>

using pagetest::OpenEditor;

namespace
{
// Compares the built Bass, Snare, Hi-Hats and FM cards with tables of expected controls. checkCard
// walks a table and looks captions up on the card itself, while findPlaced searches the card's
// child components for the other kinds. findPlaced also compares the caption or tooltip and the
// colour, and checkCard then compares the position, so one row can report several separate
// mismatches. The kind of a row decides what its key and text mean.
enum class Kind
{
    knob, // key: parameter id; text: caption; colour: accent
    button, // key: button text; text: tooltip
    combo, // key: learn id; text: tooltip
    caption, // key: the card caption's text
    hitDisplay, // key: the display's caption; text: tooltip; colour: accent
    waveDisplay, // the card's bass or FM wave display
};

// One expected control. The bounds are relative to the card, not to the editor. Text and colour
// have defaults so that rows for captions, buttons and combos can leave out what does not apply to
// them.
struct Placed
{
    Kind kind;
    const char* key;
    juce::Rectangle<int> bounds;
    const char* text = "";
    juce::uint32 colour = 0;
};

// Returns the component a row describes, or null if the card has none. A wrong caption, tooltip or
// colour on a component found by its key is reported here as a failure, but the component is still
// returned so that its position gets checked too.
juce::Component* findPlaced (OpenEditor& o, bv::Section& card, const Placed& p)
{
    const juce::String key (p.key), text (p.text);
    switch (p.kind)
    {
        case Kind::knob:
            // Knobs are looked up by parameter id because captions repeat within a card; Hi-Hats,
            // for example, has two knobs called Tune.
            if (auto* k = bvtest::findFirst<bv::Knob> (card, [&] (bv::Knob& k) { return k.getParamId() == key; }))
            {
                // Knobs hold their captions in capitals, while the tables keep the ordinary
                // spelling, so "Env Dec" is compared as "ENV DEC".
                EXPECT_EQ (k->getCaptionText(), text.toUpperCase());
                EXPECT_EQ (k->slider.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), p.colour);
                return k;
            }
            return nullptr;
        // Here the tooltip takes part in the search instead of being compared afterwards. A button
        // whose tooltip differs from the row is therefore reported as not in the card.
        case Kind::button: return o.button (card.getTitle(), key, text);
        case Kind::combo:
            // A combo box has no parameter id of its own, so it is recognised by the id stored in
            // its midiLearnParam property.
            if (auto* box = bvtest::findFirst<juce::ComboBox> (
                    card, [&] (juce::ComboBox& b) { return b.getProperties()["midiLearnParam"].toString() == key; }))
            {
                EXPECT_EQ (box->getTooltip(), text);
                return box;
            }
            return nullptr;
        case Kind::hitDisplay:
            // The caption is the key because the Hi-Hats card holds two of these displays, CLOSED
            // and OPEN.
            if (auto* d =
                    bvtest::findFirst<bv::HitDisplay> (card, [&] (bv::HitDisplay& d) { return d.caption == key; }))
            {
                EXPECT_EQ (d->getTooltip(), text);
                EXPECT_EQ (d->accent.getARGB(), p.colour);
                return d;
            }
            return nullptr;
        case Kind::waveDisplay:
            // The row's key is not used for this search; it only labels the failure trace. The
            // first bass or FM wave display found in the card is taken, so a card is expected to
            // have one.
            return bvtest::findFirst<juce::Component> (card, [] (juce::Component& c) {
                return dynamic_cast<bv::BassWaveDisplay*> (&c) != nullptr || dynamic_cast<bv::FmWaveDisplay*> (&c);
            });
        // Captions belong to the card and are not child components, so checkCard deals with them
        // before it would call this function.
        case Kind::caption: break;
    }
    return nullptr;
}

void checkCard (OpenEditor& o, const juce::String& title, std::initializer_list<Placed> table)
{
    // The title selects the card, and the same title is used again by findPlaced when it looks for
    // buttons.
    auto& card = o.card (title);
    for (const auto& p : table)
    {
        // Adds the card and key to any failure raised in this pass, including those from
        // findPlaced, since the shared check lines alone would not tell which row failed.
        SCOPED_TRACE (title + ": " + p.key);
        if (p.kind == Kind::caption)
        {
            int index = 0;
            // Stops at the first caption with this text, so a caption text has to be unique within
            // its card for a row to mean the right one. If there is no match, the index ends equal
            // to the number of captions.
            while (index < card.getNumCaptions() && card.getCaptionText (index) != p.key)
                ++index;
            EXPECT_LT (index, card.getNumCaptions()) << "no caption";
            EXPECT_EQ (card.getCaptionBounds (index), p.bounds);
            continue;
        }
        auto* c = findPlaced (o, card, p);
        if (c == nullptr)
        {
            // A non-fatal failure, so the remaining rows are still checked and one run lists all
            // the differences of a card.
            ADD_FAILURE() << "not in the card";
            continue;
        }
        // The position is taken in the card's coordinates, so moving the whole card within the
        // page does not affect the tables.
        EXPECT_EQ (bvtest::boundsIn (*c, card), p.bounds);
    }
}

// The common size of a knob's area, given its top left corner. Knobs in a group sit 68 pixels
// apart, so they touch without a gap: cell (70, 120) ends at x = 138, where the next one starts.
juce::Rectangle<int> cell (int x, int y)
{
    return { x, y, 68, 80 };
}

// Accents as opaque ARGB values, written out so that a change of a page's colour shows up as a
// failure.
constexpr juce::uint32 bass = 0xffff5a2e, snare = 0xffff3d6e, hat = 0xffff6b6b, fm = 0xffff7a45;
// Derived from the snare accent rather than typed in, so it follows that colour. Brightening by
// 0.2 moves the channels towards 255; green, for example, goes from 0x3d to 0x5d. It is computed
// at start-up, which is why it is not constexpr.
const juce::uint32 clap = juce::Colour (snare).brighter (0.2f).getARGB();
} // namespace

// Expects the state of a newly opened editor, in which the oscillator knobs carry the saw's names.
// Rows of knobs are 84 pixels apart, at y = 36, 120, 204 and 288. The display ends at x = 582 +
// 564 = 1146, the same right edge as the Randomize button at 1050 + 96.
TEST (SoundPagesLayout, BassCard)
{
    OpenEditor o;
    using K = Kind;
    // Level appears twice in this table, once for the oscillator and once for the output; the ids
    // sawLevel and bassLevel keep the two rows apart.
    checkCard (o, "Bass",
               {
                   { K::button, "Randomize", { 1050, 6, 96, 24 }, "Randomize the bass sound (undoable)" },
                   { K::caption, "Osc", { 14, 66, 54, 20 } },
                   { K::combo, "bassOsc", { 70, 62, 110, 24 }, "Oscillator type" },
                   { K::combo, "wobbleRate", { 70, 90, 110, 22 }, "Wobble rate, synced to the tempo" },
                   { K::knob, "sawLevel", cell (190, 36), "Level", bass },
                   // The saw's names for the three oscillator knobs.
                   { K::knob, "sawDetune", cell (258, 36), "Detune", bass },
                   { K::knob, "sawMix", cell (326, 36), "Mix", bass },
                   { K::knob, "sawWidth", cell (394, 36), "Width", bass },
                   { K::knob, "subLevel", cell (488, 36), "Sub Sine", bass },
                   { K::combo, "subOctave", { 482, 126, 80, 24 }, "Sub sine octave below the note" },
                   { K::button, "Trigger", { 482, 160, 80, 28 }, "Play a bass note" },
                   { K::caption, "Filter", { 14, 150, 54, 20 } },
                   { K::knob, "cutoff", cell (70, 120), "Cutoff", bass },
                   { K::knob, "resonance", cell (138, 120), "Reso", bass },
                   { K::knob, "envAmount", cell (206, 120), "Env", bass },
                   { K::knob, "envDecay", cell (274, 120), "Env Dec", bass },
                   { K::knob, "bassDrive", cell (342, 120), "Drive", bass },
                   { K::knob, "bassAccent", cell (410, 120), "Accent", bass },
                   { K::caption, "Amp", { 14, 234, 54, 20 } },
                   { K::knob, "attack", cell (70, 204), "Attack", bass },
                   { K::knob, "decay", cell (138, 204), "Decay", bass },
                   { K::knob, "sustain", cell (206, 204), "Sustain", bass },
                   { K::knob, "release", cell (274, 204), "Release", bass },
                   { K::knob, "glide", cell (342, 204), "Glide", bass },
                   { K::knob, "gate", cell (410, 204), "Gate", bass },
                   { K::caption, "Out", { 14, 318, 54, 20 } },
                   { K::knob, "duck", cell (70, 288), "Duck", bass },
                   { K::knob, "duckTime", cell (138, 288), "Duck Time", bass },
                   { K::knob, "bassRoot", cell (206, 288), "Root", bass },
                   { K::knob, "bassLevel", cell (274, 288), "Level", bass },
                   { K::waveDisplay, "display", { 582, 40, 564, 318 } },
               });
}

// Checks two cards of the same page in one editor. Both place their rows of knobs 94 pixels apart,
// at y = 46, 140 and 234.
TEST (SoundPagesLayout, SnareAndHatsCards)
{
    OpenEditor o;
    using K = Kind;
    // The four clap knobs are expected in the brighter clap colour and the rest in the snare
    // accent. The Randomize and Trigger buttons and the display share the right edge x = 626, for
    // example 434 + 192 for the display.
    checkCard (o, "Snare",
               {
                   { K::button, "Randomize", { 530, 6, 96, 24 }, "Randomize the snare / clap sound (undoable)" },
                   { K::combo,
                     "snSource",
                     { 110, 6, 150, 24 },
                     "Play a snare, a clap or both, or a sample (Sample: load a WAV)" },
                   { K::button, "Load", { 270, 6, 60, 24 }, "Load a WAV / AIFF / FLAC file as the snare" },
                   { K::caption, "Body", { 14, 76, 54, 20 } },
                   { K::knob, "snTune", cell (70, 46), "Tune", snare },
                   { K::knob, "snBodyDec", cell (138, 46), "Decay", snare },
                   { K::knob, "snPitch", cell (206, 46), "Pitch", snare },
                   { K::caption, "Noise", { 294, 76, 54, 20 } },
                   { K::knob, "snNoiseDec", cell (350, 46), "Decay", snare },
                   { K::knob, "snTone", cell (418, 46), "Tone", snare },
                   { K::knob, "snSnappy", cell (486, 46), "Snappy", snare },
                   { K::caption, "Clap", { 14, 170, 54, 20 } },
                   { K::knob, "clapSpread", cell (70, 140), "Spread", clap },
                   { K::knob, "clapTone", cell (138, 140), "Tone", clap },
                   { K::knob, "clapDecay", cell (206, 140), "Decay", clap },
                   { K::knob, "clapBalance", cell (350, 140), "Sn / Clap", clap },
                   { K::button, "Trigger", { 530, 168, 96, 28 }, "Play the snare / clap" },
                   { K::caption, "Out", { 14, 264, 54, 20 } },
                   { K::knob, "snDrive", cell (70, 234), "Drive", snare },
                   { K::knob, "snAccent", cell (138, 234), "Accent", snare },
                   { K::knob, "snLevel", cell (206, 234), "Level", snare },
                   { K::knob, "snNote", cell (350, 234), "MIDI Note", snare },
                   { K::hitDisplay,
                     "OUTPUT",
                     { 434, 240, 192, 118 },
                     "One hit of the snare / clap with the current settings",
                     snare },
               });
    // Trig and Load occur once for each hat, so their tooltips decide which button a row means.
    // The open hat's controls repeat the closed hat's 94 pixels lower: its combo is at y = 154
    // instead of 60. The Load buttons lie inside the area of the Metal knobs, x = 280 to 348; rows
    // are compared one by one, so such an overlap does not count as a failure.
    checkCard (o, "Hi-Hats",
               {
                   { K::button, "Randomize", { 400, 6, 96, 24 }, "Randomize the hi-hat sounds (undoable)" },
                   { K::caption, "Closed", { 14, 76, 60, 20 } },
                   { K::knob, "chTune", cell (76, 46), "Tune", hat },
                   { K::knob, "chDecay", cell (144, 46), "Decay", hat },
                   { K::knob, "chTone", cell (212, 46), "Tone", hat },
                   { K::knob, "chMetal", cell (280, 46), "Metal", hat },
                   { K::knob, "chLevel", cell (348, 46), "Level", hat },
                   { K::combo, "chSmp", { 414, 60, 82, 24 }, "Closed hat: the synth sound or a loaded sample" },
                   { K::button, "Trig", { 414, 92, 82, 24 }, "Play the closed hi-hat" },
                   { K::button, "Load", { 286, 72, 60, 24 }, "Load a WAV / AIFF / FLAC file as the closed hi-hat" },
                   { K::caption, "Open", { 14, 170, 60, 20 } },
                   { K::knob, "ohTune", cell (76, 140), "Tune", hat },
                   { K::knob, "ohDecay", cell (144, 140), "Decay", hat },
                   { K::knob, "ohTone", cell (212, 140), "Tone", hat },
                   { K::knob, "ohMetal", cell (280, 140), "Metal", hat },
                   { K::knob, "ohLevel", cell (348, 140), "Level", hat },
                   { K::combo, "ohSmp", { 414, 154, 82, 24 }, "Open hat: the synth sound or a loaded sample" },
                   { K::button, "Trig", { 414, 186, 82, 24 }, "Play the open hi-hat" },
                   { K::button, "Load", { 286, 166, 60, 24 }, "Load a WAV / AIFF / FLAC file as the open hi-hat" },
                   { K::caption, "Common", { 14, 264, 60, 20 } },
                   { K::knob, "hatAccent", cell (76, 234), "Accent", hat },
                   { K::knob, "chNote", cell (144, 234), "CH Note", hat },
                   { K::knob, "ohNote", cell (212, 234), "OH Note", hat },
                   { K::hitDisplay,
                     "CLOSED",
                     { 296, 240, 96, 118 },
                     "One hit of the closed hi-hat with the current settings",
                     hat },
                   { K::hitDisplay,
                     "OPEN",
                     { 400, 240, 96, 118 },
                     "One hit of the open hi-hat with the current settings (not choked)",
                     hat },
               });

    // Each caption is on the display of its own hat.
    for (auto* d : bvtest::findAll<bv::HatDisplay> (o.card ("Hi-Hats")))
        EXPECT_EQ (d->caption, d->open ? "OPEN" : "CLOSED");
}

// The FM rows are 104 pixels apart, at y = 46, 150 and 254. The ratio is chosen in a combo box
// with its own caption above it: the caption ends at y = 46 + 15 = 61 and the box starts at 72.
TEST (SoundPagesLayout, FmCard)
{
    OpenEditor o;
    using K = Kind;
    // Operator, Amp and Out name the rows and are 80 pixels wide from x = 14, ending at 94, just
    // before the first controls at x = 96.
    checkCard (o, "FM Synth",
               {
                   { K::button, "Randomize", { 1050, 6, 96, 24 }, "Randomize the FM sound (undoable)" },
                   { K::caption, "Operator", { 14, 76, 80, 20 } },
                   { K::caption, "Ratio", { 102, 46, 60, 15 } },
                   { K::combo, "fmRatio", { 96, 72, 64, 24 }, "Modulator / carrier frequency ratio" },
                   { K::knob, "fmFine", cell (168, 46), "Fine", fm },
                   { K::knob, "fmIndex", cell (236, 46), "Index", fm },
                   { K::knob, "fmFeedback", cell (304, 46), "Feedback", fm },
                   { K::knob, "fmEnvAmt", cell (392, 46), "Mod Env", fm },
                   { K::knob, "fmEnvDecay", cell (460, 46), "Mod Decay", fm },
                   { K::caption, "Amp", { 14, 180, 80, 20 } },
                   { K::knob, "fmAttack", cell (96, 150), "Attack", fm },
                   { K::knob, "fmDecay", cell (164, 150), "Decay", fm },
                   { K::knob, "fmSustain", cell (232, 150), "Sustain", fm },
                   { K::knob, "fmRelease", cell (300, 150), "Release", fm },
                   { K::knob, "fmGlide", cell (392, 150), "Glide", fm },
                   { K::knob, "fmGate", cell (460, 150), "Gate", fm },
                   { K::caption, "Out", { 14, 284, 80, 20 } },
                   { K::knob, "fmDrive", cell (96, 254), "Drive", fm },
                   { K::knob, "fmCutoff", cell (164, 254), "Cutoff", fm },
                   { K::knob, "fmAccent", cell (232, 254), "Accent", fm },
                   { K::knob, "fmRoot", cell (300, 254), "Root", fm },
                   { K::knob, "fmLevel", cell (392, 254), "Level", fm },
                   { K::button, "Trigger", { 460, 282, 84, 28 }, "Play an FM note" },
                   { K::waveDisplay, "display", { 564, 46, 572, 302 } },
               });
}
