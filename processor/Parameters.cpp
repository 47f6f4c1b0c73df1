/*
 * Builds the plug-in's full parameter layout and converts parameter values to display text and
 * back. createParameterLayout passes each id, name, range and default to a small add helper, which
 * picks the range shape and the attributes. The attributes carry a pair of text functions: one
 * prints the real value, the other reads typed text back into the same real unit. Seconds and
 * fractions are therefore stored as such and only shown as milliseconds and percentages. Nothing
 * here keeps mutable state, but choice defaults are list indices, so they depend on the order of
 * the choice lists.
 */
#include "Parameters.h"

#include <cmath>
#include <functional>

namespace bv::params
{
namespace
{
//==============================================================================
// Number formatting. JUCE prints doubles in the classic locale, whatever the host's locale.

/** Shortest form with at most six significant digits, no trailing zeros. */
juce::String general (double x)
{
    // Minus zero compares equal to 0.0, so this replaces it with plus zero and no "-0" is printed.
    return juce::String (x == 0.0 ? 0.0 : x);
}

// Only an exact zero loses its sign here. A value such as -0.04 with one decimal must go through
// roundToDecimals first, as unitText, dbText and killDbText do, or it could print as "-0.0".
juce::String fixed (double x, int decimals)
{
    return juce::String (x == 0.0 ? 0.0 : x, decimals);
}

/** round (v * 10^n) / 10^n with halves away from zero, never -0. */
float roundToDecimals (float v, int decimals)
{
    // With one decimal, -0.04 becomes -0.4, rounds to minus zero and leaves as plain 0; 0.25
    // becomes 2.5, rounds to 3 and gives 0.3.
    const auto scale = (float) std::pow (10.0, decimals);
    const float r = std::round (v * scale) / scale;
    return r == 0.0f ? 0.0f : r;
}

/** v * 100 to the nearest integer, ties to even. */
int percentOf (float v)
{
    // 0.125 gives 12.5 and so 12, while 0.375 gives 37.5 and so 38. The texts that compare the
    // result with 0 or 100 therefore switch at the rounded percentage, not at the exact end of the
    // range.
    return juce::roundToInt (v * 100.0f);
}

//==============================================================================
// Reading texts.

juce::String upperTrimmed (const juce::String& text)
{
    return text.trim().toUpperCase();
}

/** True when the text starts with a number (after white space); gives that number. */
bool leadingNumber (const juce::String& text, float& number)
{
    // The index moves only past characters that were matched, so it never passes the terminating
    // null. Empty text, a lone sign or a lone point ends on a non-digit and returns false with
    // `number` untouched; "-.5" is accepted.
    const auto t = text.trimStart();
    int i = 0;
    if (t[i] == '+' || t[i] == '-')
        ++i;
    if (t[i] == '.')
        ++i;
    if (! juce::CharacterFunctions::isDigit (t[i]))
        return false;
    number = t.getFloatValue();
    return true;
}

/** The number after a keyword as a 0..1 amount: "B30" -> 0.3; ifBare when no number follows. */
float amountAfter (const juce::String& rest, float ifBare)
{
    // Text after the digits, such as a percent sign, is ignored, and the amount is not limited to
    // 0..1 here: "B150" would give 1.5.
    float p = 0.0f;
    return leadingNumber (rest, p) ? p / 100.0f : ifBare;
}

//==============================================================================
// Building the layout.
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using FloatRange = juce::NormalisableRange<float>;

FloatRange linear (float minimum, float maximum)
{
    // No interval is given, so values are continuous and not snapped.
    return { minimum, maximum };
}
FloatRange stepped (float minimum, float maximum, float step)
{
    // Values snap to multiples of the step counted from the minimum, so the minimum itself can
    // always be reached.
    return { minimum, maximum, step };
}

// Common wrapper for every float parameter's text. The host's length limit is applied here, so the
// text functions need not know of it. fromText must return the real value, not a 0..1 position:
// JUCE's parameter snaps it into the range and normalises it afterwards.
juce::AudioParameterFloatAttributes textAttributes (const juce::String& label,
                                                    std::function<juce::String (float)> toText,
                                                    std::function<float (const juce::String&)> fromText)
{
    return juce::AudioParameterFloatAttributes()
        .withLabel (label)
        .withStringFromValueFunction ([toText = std::move (toText)] (float v, int maximumLength) {
            // A maximum length of zero or less means no limit, so the text is cut only for a
            // positive one.
            auto text = toText (v);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        })
        .withValueFromStringFunction (std::move (fromText));
}

// The id is what saved state refers to, so changing one detaches existing sessions from the
// parameter; the display name can change freely. The 1 beside it is JUCE's version hint, the same
// in every helper.
void addFloat (Layout& layout, const juce::String& id, const juce::String& name, FloatRange range, float defaultValue,
               const juce::AudioParameterFloatAttributes& attributes)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                             attributes));
}

void addLevel (Layout& layout, const juce::String& id, const juce::String& name, float defaultValue)
{
    addFloat (layout, id, name, stepped (-36.0f, 6.0f, 0.1f), defaultValue, unitAttributes ("dB", 1));
}

// The value is stored as a fraction and shown times 100. A lower maximum shortens the range
// itself: with 0.75 the control's full travel ends at a stored 0.75, shown as 75.
void addPercent (Layout& layout, const juce::String& id, const juce::String& name, float defaultValue,
                 float maximum = 1.0f)
{
    addFloat (layout, id, name, linear (0.0f, maximum), defaultValue, percentAttributes());
}

// Minimum, maximum, centre and default are all in seconds although the display is in milliseconds.
// The centre is the value at half travel and must lie strictly between the two ends.
void addSeconds (Layout& layout, const juce::String& id, const juce::String& name, float minimum, float maximum,
                 float centre, float defaultValue)
{
    addFloat (layout, id, name, rangeWithCentre (minimum, maximum, centre), defaultValue, secondsAttributes());
}

void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
}

void addInt (Layout& layout, const juce::String& id, const juce::String& name, int minimum, int maximum,
             int defaultValue)
{
    layout.add (
        std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, minimum, maximum, defaultValue));
}

// An integer parameter that shows and reads note names, so 36 appears as "C1". It repeats the
// length limit of textAttributes because integer parameters take their own attribute type.
void addNote (Layout& layout, const juce::String& id, const juce::String& name, int minimum, int maximum,
              int defaultValue)
{
    auto attributes = juce::AudioParameterIntAttributes()
                          .withStringFromValueFunction ([] (int note, int maximumLength) {
                              auto text = noteName (note);
                              return maximumLength > 0 ? text.substring (0, maximumLength) : text;
                          })
                          .withValueFromStringFunction ([] (const juce::String& text) { return noteNumber (text); });
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, minimum, maximum,
                                                           defaultValue, attributes));
}

// The stored value is the item's index and the normalised value also depends on the number of
// items. Inserting, removing or reordering items therefore changes what saved states and
// automation select.
void addChoice (Layout& layout, const juce::String& id, const juce::String& name, const juce::StringArray& items,
                int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, items, defaultIndex));
}
} // namespace

//==============================================================================
juce::StringArray kickLayerTypeChoices()
{
    // The kick layers' defaults point into this list: index 1, "Oscillator", for layer A and index
    // 2, "Rumble", for layer B.
    return { "Sample", "Oscillator", "Rumble", "Noise" };
}
juce::StringArray bassOscChoices()
{
    return { "Saw", "Square", "Pulse", "Triangle", "Wobble", "Reese", "Pluck" };
}
juce::StringArray wobbleRateChoices()
{
    // Ordered from the longest period to the shortest, with each triplet between its straight
    // neighbours: 1/4T is a sixth of a whole note, between 1/4 and 1/8.
    return { "1/1", "1/2", "1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T" };
}
juce::StringArray delayTimeChoices()
{
    // Ordered from the shortest time to the longest, the reverse of the wobble rates. 1/8T (1/12
    // of a whole note) comes before 1/16D (3/32).
    return { "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/4D" };
}
juce::StringArray crossfaderCurveChoices()
{
    return { "Smooth", "Power", "Cut" };
}
juce::StringArray liveFxTypeChoices()
{
    return { "Echo", "Reverb", "Roll", "Gate", "Flanger", "Crush" };
}
juce::StringArray fxTargetChoices()
{
    return { "Deck A", "Deck B", "Master" };
}
juce::StringArray autoMixBarChoices()
{
    // Must stay in step with autoMixBars, which computes the length from the index and does not
    // read these labels.
    return { "4 bars", "8 bars", "16 bars", "32 bars" };
}
juce::StringArray buildUpBarChoices()
{
    // Must stay in step with buildUpBars, which doubles from 2 for each index.
    return { "2 bars", "4 bars", "8 bars", "16 bars" };
}

juce::StringArray fmRatioChoices()
{
    // Labels are made from fmRatios() in its own order, so a choice index is also the index of its
    // ratio.
    juce::StringArray items;
    for (auto ratio : fmRatios())
    {
        // The tolerance grows with the ratio, so a value one float rounding away from a whole
        // number still counts as whole. A ratio of 2 is labelled "2" and one of 3.5 is labelled
        // "3.5".
        const bool whole =
            std::abs (ratio - std::round (ratio)) <= std::numeric_limits<float>::epsilon() * std::abs (ratio);
        items.add (whole ? general (std::round (ratio)) : fixed (ratio, 1));
    }
    return items;
}

int buildUpBars (int index)
{
    // Index 0 gives 2 bars and index 3 gives 2 << 3 = 16. The clamp keeps an index outside the
    // list from producing a wrong shift.
    return 2 << juce::jlimit (0, 3, index);
}
int autoMixBars (int index)
{
    // Index 1, the layout's default, gives 4 << 1 = 8 bars; anything above 3 counts as 3, so 32
    // bars.
    return 4 << juce::jlimit (0, 3, index);
}

//==============================================================================
float skewForCentre (float minimum, float maximum, float centre)
{
    // JUCE maps a value to its share of the range raised to the skew, so this solves share^skew =
    // 0.5 for the centre. For 1..20 with centre 5 the share is 4/19, about 0.2105, and the skew
    // about 0.445. A centre equal to the minimum or maximum has no usable solution, as its
    // logarithm is infinite or zero.
    return (float) (std::log (0.5) / std::log (((double) centre - minimum) / ((double) maximum - minimum)));
}

juce::NormalisableRange<float> rangeWithCentre (float minimum, float maximum, float centre, float interval)
{
    // The interval applies to real values, not to travel, so steps stay equal in size while the
    // skew spreads them unevenly over the control.
    return { minimum, maximum, interval, skewForCentre (minimum, maximum, centre) };
}

juce::AudioParameterFloatAttributes percentAttributes()
{
    return textAttributes ("%", percentText, percentValue);
}
juce::AudioParameterFloatAttributes secondsAttributes()
{
    return textAttributes ("ms", secondsText, secondsValue);
}

juce::AudioParameterFloatAttributes unitAttributes (const juce::String& label, int decimals)
{
    // `decimals` is captured by value because the function is kept in the parameter and runs long
    // after this call has returned.
    return textAttributes (
        label, [decimals] (float v) { return unitText (v, decimals); }, numberValue);
}

juce::AudioParameterFloatAttributes millisecondsAttributes (int decimals)
{
    // For parameters that already hold milliseconds: nothing is scaled in either direction, unlike
    // secondsAttributes, which converts by 1000 both ways.
    return textAttributes (
        "ms", [decimals] (float v) { return millisecondsText (v, decimals); }, numberValue);
}

//==============================================================================
juce::String percentText (float v)
{
    return juce::String (percentOf (v));
}

juce::String secondsText (float seconds)
{
    // Below 100 ms one decimal is always shown, so 0.055 reads "55.0"; from 100 ms on trailing
    // zeros are dropped, so 0.3 reads "300".
    const float ms = seconds * 1000.0f;
    return seconds < 0.1f ? fixed (ms, 1) : general (ms);
}

juce::String unitText (float v, int decimals)
{
    // Rounding comes first so that halves go away from zero and a tiny negative prints without a
    // sign. With no decimals, 599.6 reads "600".
    const float r = roundToDecimals (v, decimals);
    return decimals <= 0 ? general (r) : fixed (r, decimals);
}

juce::String millisecondsText (float ms, int decimals)
{
    // With no decimals this still does not round to a whole number: 250.5 stays "250.5", where
    // unitText would give "251".
    return decimals <= 0 ? general (ms) : fixed (ms, decimals);
}

juce::String dbText (float v)
{
    // The unit is part of the text here; numberValue can still read it back, as it stops after the
    // number.
    return fixed (roundToDecimals (v, 1), 1) + " dB";
}

juce::String killDbText (float v)
{
    // The threshold is the point where one-decimal rounding would reach -40.0. With the decks' 0.1
    // dB steps only the bottom position reads "KILL"; -39.9 still shows as a number.
    return v <= -39.95f ? juce::String ("KILL") : fixed (roundToDecimals (v, 1), 1);
}

juce::String filterText (float v)
{
    // The percentage is taken without its sign and the sign then picks the filter: -0.3 reads "LPF
    // 30". Values that round to 0 %, such as 0.004, read "OFF" although they are not exactly zero.
    const int p = percentOf (std::abs (v));
    if (p == 0)
        return "OFF";
    return (v < 0.0f ? "LPF " : "HPF ") + juce::String (p);
}

juce::String crossfaderText (float v)
{
    // The value is B's share, and A's is derived from the rounded figure so that the two always
    // add up to 100: 0.3 reads "A70 B30".
    const int p = percentOf (v);
    if (p == 0)
        return "A";
    if (p == 100)
        return "B";
    return "A" + juce::String (100 - p) + " B" + juce::String (p);
}

juce::String cueMixText (float v)
{
    // The value is the main signal's share: 0.25 reads "CUE 75 MAIN 25", and a rounded 0 or 100
    // shows one name alone.
    const int p = percentOf (v);
    if (p == 0)
        return "CUE";
    if (p == 100)
        return "MAIN";
    return "CUE " + juce::String (100 - p) + " MAIN " + juce::String (p);
}

juce::String noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Negative notes are treated as 0, which keeps the remainder a valid index into the names.
    // Octaves start at -2, so 0 is "C-2", 36 is "C1" and 60 is "C3".
    const int n = juce::jmax (0, note);
    return juce::String (names[n % 12]) + juce::String (n / 12 - 2);
}

//==============================================================================
float numberValue (const juce::String& text)
{
    // Trailing text such as a unit is ignored, and text without a number gives 0.
    return text.getFloatValue();
}
float percentValue (const juce::String& text)
{
    return text.getFloatValue() / 100.0f;
}
float secondsValue (const juce::String& text)
{
    // The typed number is read as milliseconds, matching the display: "250 ms" gives 0.25.
    return text.getFloatValue() / 1000.0f;
}

float killDbValue (const juce::String& text, float minimum)
{
    // "KILL" carries no number, so the caller supplies the value it stands for. The case of the
    // typed word does not matter.
    return upperTrimmed (text).startsWith ("KILL") ? minimum : numberValue (text);
}

float filterValue (const juce::String& text)
{
    // "LPF 30" gives -0.3 and "HPF 30" gives 0.3, while a bare "LPF" or "HPF" gives 0. A number
    // without a keyword is taken as the raw -1..1 value, not as a percentage.
    const auto t = upperTrimmed (text);
    if (t.startsWith ("OFF"))
        return 0.0f;
    if (t.startsWith ("LPF"))
        return -amountAfter (t.substring (3), 0.0f);
    if (t.startsWith ("HPF"))
        return amountAfter (t.substring (3), 0.0f);
    return numberValue (text);
}

float crossfaderValue (const juce::String& text)
{
    // "A70 B30" gives 0.3 from the B part and "A70" alone gives 1 - 0.7, also 0.3. A plain number
    // is taken as the 0..1 position itself.
    const auto t = upperTrimmed (text);
    if (! (t.startsWithChar ('A') || t.startsWithChar ('B')))
        return numberValue (text);
    // The B share says it all; without it, the A share gives the rest.
    const int b = t.indexOfChar ('B');
    // A bare "B" counts as the full share and gives 1.0, which reads back what crossfaderText
    // prints at that end.
    if (b >= 0)
        return amountAfter (t.substring (b + 1), 1.0f);
    // A bare "A" is a full A share, so the result is 0.
    return 1.0f - amountAfter (t.substring (1), 1.0f);
}

float cueMixValue (const juce::String& text)
{
    const auto t = upperTrimmed (text);
    if (! (t.startsWith ("CUE") || t.startsWith ("MAIN")))
        return numberValue (text);
    // The main share decides when it is present, so the cue figure beside it is not read. The
    // offset of 4 below skips the word "MAIN".
    const int main = t.indexOf ("MAIN");
    if (main >= 0)
        return amountAfter (t.substring (main + 4), 1.0f);
    // No "MAIN" was found, so the text must start with "CUE"; a bare "CUE" gives 0.
    return 1.0f - amountAfter (t.substring (3), 1.0f);
}

int noteNumber (const juce::String& text)
{
    // Reverses noteName and also accepts flats and plain numbers. The result is not limited to
    // 0..127 here: "A8" gives 129.
    const auto t = text.trim();
    const auto letter = juce::CharacterFunctions::toUpperCase (t[0]);
    if (letter >= 'A' && letter <= 'G')
    {
        // Indexed from the letter A, while octaves begin at C, which is why A and B have the
        // highest values.
        static const int pitchClasses[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
        int pitch = pitchClasses[letter - 'A'];
        int i = 1;
        if (t[i] == '#')
        {
            ++pitch;
            ++i;
        }
        else if (t[i] == 'b')
        {
            // Only a lower-case b is a flat, so the letter B stays distinct: "Bb1" gives 11 - 1 +
            // (1 + 2) * 12 = 46. "Cb1" goes one below its octave, to 35.
            --pitch;
            ++i;
        }
        // The octave is required: without digits after the letter the text falls through to the
        // plain-number reading, where "C" gives 0.
        const auto octave = t.substring (i);
        float unused = 0.0f;
        if (leadingNumber (octave, unused))
            return pitch + (octave.trim().getIntValue() + 2) * 12;
    }
    // A plain note number such as "36" arrives here, and unreadable text becomes 0.
    return t.getIntValue();
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // Parameters reach the host in the order they are added, so moving or inserting one changes
    // the index of those after it. Each id may appear only once.
    Layout layout;
    const auto hz = unitAttributes ("Hz", 0);
    const auto semitones = unitAttributes ("st", 1);
    const auto decibels = unitAttributes ("dB", 1);

    // Transport and master.
    addBool (layout, ids::run, "Run (internal)", false);
    addBool (layout, ids::hostSync, "Host Sync", true);
    addFloat (layout, ids::bpm, "Tempo", stepped (60.0f, 200.0f, 0.1f), 134.0f, unitAttributes ("BPM", 1));
    // Swing ends at 0.75, so a normalised value of 1.0 means 75 %.
    addPercent (layout, ids::swing, "Swing", 0.3f, 0.75f);
    addInt (layout, ids::pattern, "Pattern", 1, 8, 1);
    addLevel (layout, ids::masterGain, "Master", 0.0f);

    // Kick mix.
    addLevel (layout, ids::kickLevel, "Kick Level", -3.0f);
    addPercent (layout, ids::kickAccent, "Kick Accent", 0.5f);
    addPercent (layout, ids::kickMix, "Kick A/B Mix", 0.5f);
    // Added with addInt, so it appears as the number 36, not as a note name.
    addInt (layout, ids::kickNote, "Kick MIDI Note", 0, 127, 36);

    // Kick layers A and B: same ranges, different defaults.
    struct LayerDefaults
    {
        // An index into kickLayerTypeChoices; the decay below is in seconds and the pitch in
        // semitones.
        int type;
        float level, decay, pitch, tone, character, click;
    };
    const LayerDefaults layerDefaults[] = { { 1, 0.85f, 0.45f, 30.0f, 0.75f, 0.2f, 0.35f },
                                            { 2, 0.45f, 0.9f, 12.0f, 0.35f, 0.5f, 0.0f } };
    for (int layer = 0; layer < 2; ++layer)
    {
        const auto& d = layerDefaults[layer];
        // Builds the full id from the layer and a short key, so both layers share one list of
        // keys.
        const auto id = [layer] (const char* key) { return kickLayerId (layer, key); };
        const juce::String name (layer == 0 ? "Kick A " : "Kick B ");
        addBool (layout, id ("on"), name + "On", true);
        addChoice (layout, id ("type"), name + "Source", kickLayerTypeChoices(), d.type);
        addPercent (layout, id ("level"), name + "Level", d.level);
        addFloat (layout, id ("tune"), name + "Tune", stepped (-24.0f, 24.0f, 0.01f), 0.0f, semitones);
        addSeconds (layout, id ("decay"), name + "Decay", 0.02f, 2.5f, 0.4f, d.decay);
        addFloat (layout, id ("pitch"), name + "Pitch Env", stepped (0.0f, 48.0f, 0.1f), d.pitch, semitones);
        addSeconds (layout, id ("pdecay"), name + "Pitch Decay", 0.002f, 0.4f, 0.05f, 0.035f);
        addPercent (layout, id ("tone"), name + "Tone", d.tone);
        addPercent (layout, id ("char"), name + "Character", d.character);
        addPercent (layout, id ("click"), name + "Click", d.click);
        addPercent (layout, id ("ctone"), name + "Click Tone", 0.5f);
        addPercent (layout, id ("drive"), name + "Drive", 0.15f);
        // The default is the top of the range, so the cutoff starts fully open; half travel sits
        // at 1000 Hz.
        addFloat (layout, id ("cutoff"), name + "Cutoff", rangeWithCentre (20.0f, 20000.0f, 1000.0f), 20000.0f, hz);
        addPercent (layout, id ("reso"), name + "Resonance", 0.0f);
    }

    // Bass synthesiser.
    addChoice (layout, ids::bassOsc, "Bass Osc Type", bassOscChoices(), 0);
    addChoice (layout, ids::wobbleRate, "Bass Wobble Rate", wobbleRateChoices(), 2);
    addPercent (layout, ids::sawLevel, "Bass Osc Level", 0.55f);
    addPercent (layout, ids::sawDetune, "Bass Shape 1", 0.3f);
    addPercent (layout, ids::sawMix, "Bass Shape 2", 0.5f);
    addPercent (layout, ids::sawWidth, "Bass Shape 3", 0.6f);
    addPercent (layout, ids::subLevel, "Sub Level", 0.8f);
    // The default is index 1, which is the item "-1" and not the first one.
    addChoice (layout, ids::subOctave, "Sub Octave", { "0", "-1", "-2" }, 1);
    addFloat (layout, ids::cutoff, "Cutoff", rangeWithCentre (30.0f, 16000.0f, 800.0f), 600.0f, hz);
    addPercent (layout, ids::resonance, "Resonance", 0.2f);
    addPercent (layout, ids::envAmount, "Filter Env", 0.45f);
    addSeconds (layout, ids::envDecay, "Filter Decay", 0.01f, 2.0f, 0.2f, 0.18f);
    addSeconds (layout, ids::attack, "Attack", 0.0005f, 1.0f, 0.02f, 0.001f);
    addSeconds (layout, ids::decay, "Decay", 0.01f, 2.0f, 0.3f, 0.3f);
    addPercent (layout, ids::sustain, "Sustain", 0.7f);
    addSeconds (layout, ids::release, "Release", 0.005f, 2.0f, 0.1f, 0.06f);
    // A minimum of zero works with the skew because only the centre's share matters: 0.05 of 0.5
    // is 0.1, giving a skew of about 0.3.
    addSeconds (layout, ids::glide, "Glide", 0.0f, 0.5f, 0.05f, 0.04f);
    addPercent (layout, ids::gate, "Gate", 0.6f);
    addPercent (layout, ids::bassDrive, "Bass Drive", 0.1f);
    addPercent (layout, ids::bassAccent, "Bass Accent", 0.5f);
    addPercent (layout, ids::duck, "Duck", 0.6f);
    addSeconds (layout, ids::duckTime, "Duck Time", 0.02f, 0.6f, 0.15f, 0.14f);
    addNote (layout, ids::bassRoot, "Bass Root", 12, 60, 36);
    addLevel (layout, ids::bassLevel, "Bass Level", -6.0f);

    // Snare and clap.
    addFloat (layout, ids::snTune, "Snare Tune", stepped (-12.0f, 12.0f, 0.01f), 0.0f, semitones);
    addSeconds (layout, ids::snBodyDec, "Snare Body Decay", 0.03f, 0.8f, 0.2f, 0.16f);
    addSeconds (layout, ids::snNoiseDec, "Snare Noise Decay", 0.03f, 1.0f, 0.25f, 0.22f);
    addPercent (layout, ids::snTone, "Snare Tone", 0.55f);
    addPercent (layout, ids::snSnappy, "Snare Snappy", 0.6f);
    addFloat (layout, ids::snPitch, "Snare Pitch Env", stepped (0.0f, 24.0f, 0.1f), 7.0f, semitones);
    addPercent (layout, ids::snDrive, "Snare Drive", 0.2f);
    addPercent (layout, ids::snAccent, "Snare Accent", 0.5f);
    addLevel (layout, ids::snLevel, "Snare Level", -2.5f);
    addNote (layout, ids::snNote, "Snare MIDI Note", 0, 127, 38);
    addChoice (layout, ids::snSource, "Snare Source", { "Snare", "Clap", "Snare + Clap" }, 0);
    addPercent (layout, ids::clapSpread, "Clap Spread", 0.4f);
    addPercent (layout, ids::clapTone, "Clap Tone", 0.45f);
    addSeconds (layout, ids::clapDecay, "Clap Decay", 0.04f, 1.0f, 0.25f, 0.25f);
    addPercent (layout, ids::clapBalance, "Snare/Clap Balance", 0.5f);

    // Sample switches.
    addBool (layout, ids::snSmp, "Snare Sample", false);
    addBool (layout, ids::chSmp, "Closed Hat Sample", false);
    addBool (layout, ids::ohSmp, "Open Hat Sample", false);

    // Closed hat, open hat, hat accent.
    addFloat (layout, ids::chTune, "Closed Hat Tune", stepped (-12.0f, 12.0f, 0.01f), 0.0f, semitones);
    addSeconds (layout, ids::chDecay, "Closed Hat Decay", 0.01f, 0.3f, 0.06f, 0.055f);
    addPercent (layout, ids::chTone, "Closed Hat Tone", 0.6f);
    addPercent (layout, ids::chMetal, "Closed Hat Metal", 0.6f);
    addLevel (layout, ids::chLevel, "Closed Hat Level", -7.0f);
    addNote (layout, ids::chNote, "Closed Hat MIDI Note", 0, 127, 42);
    addFloat (layout, ids::ohTune, "Open Hat Tune", stepped (-12.0f, 12.0f, 0.01f), 0.0f, semitones);
    addSeconds (layout, ids::ohDecay, "Open Hat Decay", 0.08f, 1.6f, 0.4f, 0.35f);
    addPercent (layout, ids::ohTone, "Open Hat Tone", 0.55f);
    addPercent (layout, ids::ohMetal, "Open Hat Metal", 0.6f);
    addLevel (layout, ids::ohLevel, "Open Hat Level", -6.0f);
    addNote (layout, ids::ohNote, "Open Hat MIDI Note", 0, 127, 46);
    addPercent (layout, ids::hatAccent, "Hat Accent", 0.5f);

    // FM synthesiser.
    addChoice (layout, ids::fmRatio, "FM Ratio", fmRatioChoices(), 3);
    addFloat (layout, ids::fmFine, "FM Fine", stepped (-50.0f, 50.0f, 0.1f), 0.0f, unitAttributes ("ct", 1));
    // The empty braces leave the unit label blank, as the index is a plain number.
    addFloat (layout, ids::fmIndex, "FM Index", stepped (0.0f, 8.0f, 0.01f), 1.5f, unitAttributes ({}, 2));
    addFloat (layout, ids::fmEnvAmt, "FM Env Amount", stepped (0.0f, 10.0f, 0.01f), 4.0f, unitAttributes ({}, 2));
    addSeconds (layout, ids::fmEnvDecay, "FM Env Decay", 0.01f, 2.0f, 0.2f, 0.25f);
    addPercent (layout, ids::fmFeedback, "FM Feedback", 0.1f);
    addSeconds (layout, ids::fmAttack, "FM Attack", 0.0005f, 1.0f, 0.02f, 0.002f);
    addSeconds (layout, ids::fmDecay, "FM Decay", 0.01f, 2.0f, 0.3f, 0.4f);
    addPercent (layout, ids::fmSustain, "FM Sustain", 0.5f);
    addSeconds (layout, ids::fmRelease, "FM Release", 0.005f, 2.0f, 0.1f, 0.15f);
    addSeconds (layout, ids::fmGlide, "FM Glide", 0.0f, 0.5f, 0.05f, 0.03f);
    addPercent (layout, ids::fmGate, "FM Gate", 0.6f);
    addPercent (layout, ids::fmDrive, "FM Drive", 0.0f);
    addFloat (layout, ids::fmCutoff, "FM Cutoff", rangeWithCentre (20.0f, 20000.0f, 1000.0f), 20000.0f, hz);
    addPercent (layout, ids::fmAccent, "FM Accent", 0.5f);
    addNote (layout, ids::fmRoot, "FM Root", 24, 84, 48);
    addLevel (layout, ids::fmLevel, "FM Level", -10.0f);

    // Compressor (attack and release in milliseconds).
    addBool (layout, ids::compOn, "Comp On", true);
    addPercent (layout, ids::compDrive, "Comp Tube Drive", 0.25f);
    addFloat (layout, ids::compThresh, "Comp Threshold", stepped (-40.0f, 0.0f, 0.1f), -14.0f, decibels);
    addFloat (layout, ids::compRatio, "Comp Ratio", rangeWithCentre (1.0f, 20.0f, 5.0f), 3.0f,
              unitAttributes (":1", 1));
    // Stored in milliseconds, so 10.0 means 10 ms, whereas the FM attack's 0.002 is in seconds and
    // means 2 ms.
    addFloat (layout, ids::compAttack, "Comp Attack", rangeWithCentre (0.1f, 100.0f, 10.0f), 10.0f,
              millisecondsAttributes (1));
    addFloat (layout, ids::compRelease, "Comp Release", rangeWithCentre (20.0f, 1500.0f, 250.0f), 250.0f,
              millisecondsAttributes (0));
    addFloat (layout, ids::compMakeup, "Comp Makeup", stepped (-12.0f, 18.0f, 0.1f), 3.0f, decibels);
    addPercent (layout, ids::compTube, "Comp Tube Saturation", 0.35f);
    addPercent (layout, ids::compMix, "Comp Mix", 1.0f);
    addBool (layout, ids::compScKick, "Comp Sidechain Kick", false);

    // Mutes (the snare starts muted), then solos.
    for (int t = 0; t < numTracks; ++t)
        addBool (layout, muteId (t), juce::String ("Mute ") + trackDisplayName (t), t == snare);
    // A second loop keeps all solos after all mutes; merging the loops would interleave them and
    // change the parameters' order.
    for (int t = 0; t < numTracks; ++t)
        addBool (layout, soloId (t), juce::String ("Solo ") + trackDisplayName (t), false);

    // Limiter.
    addBool (layout, ids::limOn, "Limiter On", true);
    addFloat (layout, ids::limInput, "Limiter Input", stepped (0.0f, 12.0f, 0.1f), 0.0f, decibels);
    addFloat (layout, ids::limCeiling, "Limiter Ceiling", stepped (-12.0f, 0.0f, 0.1f), -0.3f, decibels);
    // unitAttributes rounds the display to whole milliseconds, while the compressor's release
    // keeps its decimals.
    addFloat (layout, ids::limRelease, "Limiter Release", rangeWithCentre (10.0f, 1000.0f, 100.0f), 100.0f,
              unitAttributes ("ms", 0));

    // Slicer.
    addLevel (layout, ids::smpLevel, "Sample Level", 0.0f);
    addFloat (layout, ids::smpTune, "Sample Tune", stepped (-24.0f, 24.0f, 0.01f), 0.0f, semitones);
    addNote (layout, ids::smpNote, "Sample MIDI Note (ch 3)", 0, 63, 36);

    // Reverb and delay.
    addPercent (layout, ids::rvbSize, "Reverb Size", 0.6f);
    addPercent (layout, ids::rvbDamp, "Reverb Damping", 0.5f);
    addPercent (layout, ids::rvbWidth, "Reverb Width", 1.0f);
    // The value moves in 0.1 ms steps but is shown whole, so 20.4 reads "20".
    addFloat (layout, ids::rvbPreDelay, "Reverb Pre-Delay", stepped (0.0f, 200.0f, 0.1f), 20.0f,
              unitAttributes ("ms", 0));
    addFloat (layout, ids::rvbLowCut, "Reverb Low Cut", rangeWithCentre (20.0f, 1000.0f, 200.0f), 200.0f, hz);
    addPercent (layout, ids::rvbReturn, "Reverb Return", 0.8f);
    addChoice (layout, ids::dlyTime, "Delay Time", delayTimeChoices(), 6);
    // The range stops at 0.95, so the stored feedback cannot reach 1.
    addPercent (layout, ids::dlyFeedback, "Delay Feedback", 0.35f, 0.95f);
    addFloat (layout, ids::dlyTone, "Delay Tone", rangeWithCentre (500.0f, 16000.0f, 4000.0f), 5000.0f, hz);
    addBool (layout, ids::dlyPingPong, "Delay Ping-Pong", true);
    addPercent (layout, ids::dlyReturn, "Delay Return", 0.8f);

    // Channel strips.
    for (int t = 0; t < numTracks; ++t)
    {
        const juce::String name = juce::String (trackDisplayName (t)) + " ";
        const auto eq = stepped (-12.0f, 12.0f, 0.1f);
        // The FM track starts with 15 % in both sends; the other tracks start dry.
        const float send = t == fm ? 0.15f : 0.0f;
        // Kick and bass start with a 4 dB low boost, the other tracks flat.
        addFloat (layout, trackParamId ("eqLow", t), name + "EQ Low", eq, (t == kick || t == bass) ? 4.0f : 0.0f,
                  decibels);
        addFloat (layout, trackParamId ("eqMid", t), name + "EQ Mid", eq, 0.0f, decibels);
        addFloat (layout, trackParamId ("eqHigh", t), name + "EQ High", eq, 0.0f, decibels);
        addPercent (layout, trackParamId ("rvbSend", t), name + "Reverb Send", send);
        addPercent (layout, trackParamId ("dlySend", t), name + "Delay Send", send);
    }

    // Live globals.
    addBool (layout, ids::liveOn, "Live On", false);
    addFloat (layout, ids::liveXfade, "Live Crossfader", linear (0.0f, 1.0f), 0.0f,
              textAttributes ({}, crossfaderText, crossfaderValue));
    addChoice (layout, ids::liveXfCurve, "Live Crossfader Curve", crossfaderCurveChoices(), 1);
    addChoice (layout, ids::liveFxType, "Live FX Type", liveFxTypeChoices(), 0);
    // Index 2 is "Master", so the effect starts on the whole mix and not on one deck.
    addChoice (layout, ids::liveFxTarget, "Live FX Target", fxTargetChoices(), 2);
    addBool (layout, ids::liveFxOn, "Live FX On", false);
    addPercent (layout, ids::liveFxX, "Live FX X", 0.5f);
    addPercent (layout, ids::liveFxY, "Live FX Y", 0.7f);
    addChoice (layout, ids::liveAutoBars, "Live Auto Mix Length", autoMixBarChoices(), 1);
    addChoice (layout, ids::liveBuildBars, "Live Build-up Length", buildUpBarChoices(), 1);
    addFloat (layout, ids::liveCueMix, "Live Cue Mix", linear (0.0f, 1.0f), 0.0f,
              textAttributes ({}, cueMixText, cueMixValue));
    addFloat (layout, ids::liveCueLevel, "Live Cue Level", stepped (-30.0f, 6.0f, 0.1f), 0.0f,
              textAttributes ("dB", dbText, numberValue));

    // Deck strips A and B.
    constexpr float bandMinimum = -40.0f;
    // The centre of -8 dB lies above the arithmetic middle of -17, so the skew is about 1.91: the
    // upper half of the travel covers only the 14 dB from -8 to 6.
    const auto band = rangeWithCentre (bandMinimum, 6.0f, -8.0f, 0.1f);
    // Typing "KILL" gives bandMinimum, which killDbText shows as "KILL" again; both depend on the
    // floor staying at -40.
    const auto bandText =
        textAttributes ("dB", killDbText, [] (const juce::String& text) { return killDbValue (text, bandMinimum); });
    for (int deck = 0; deck < 2; ++deck)
    {
        const auto id = [deck] (const char* key) { return deckParamId (deck, key); };
        const juce::String name (deck == 0 ? "Live Deck A " : "Live Deck B ");
        addPercent (layout, id ("fader"), name + "Fader", 1.0f);
        // The step is ten times finer than the whole percentages shown, so neighbouring positions
        // can share one text.
        addFloat (layout, id ("filter"), name + "Filter", stepped (-1.0f, 1.0f, 0.001f), 0.0f,
                  textAttributes ({}, filterText, filterValue));
        addFloat (layout, id ("low"), name + "Low", band, 0.0f, bandText);
        addFloat (layout, id ("mid"), name + "Mid", band, 0.0f, bandText);
        addFloat (layout, id ("high"), name + "High", band, 0.0f, bandText);
        addBool (layout, id ("killLow"), name + "Kill Low", false);
        addBool (layout, id ("killMid"), name + "Kill Mid", false);
        addBool (layout, id ("killHigh"), name + "Kill High", false);
        addBool (layout, id ("cue"), name + "Cue", false);
    }

    return layout;
}
} // namespace bv::params
