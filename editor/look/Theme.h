#pragma once

// The editor's palette, track colours and fonts: every painter of the editor takes its
// colours and text faces from here.

#include "engine/Track.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
namespace theme
{
inline const juce::Colour windowBackground { 0xff040507 };
inline const juce::Colour panelDark { 0xff0a0c11 };
inline const juce::Colour panel { 0xff0e1118 };
inline const juce::Colour surface { 0xff0f131a };
inline const juce::Colour controlBackground { 0xff10141b };
inline const juce::Colour outline { 0xff1a2130 };
inline const juce::Colour controlOutline { 0xff222b3a };
inline const juce::Colour textDim { 0xff6c7d92 };
inline const juce::Colour text { 0xffd6e6f5 };
inline const juce::Colour accent { 0xffff2e3a };
inline const juce::Colour accentLight { 0xffff4a57 };
inline const juce::Colour accentPink { 0xffff4d8a };
inline const juce::Colour accentPale { 0xffffd6d6 };

// accentLight at alpha 0.55, made once.
inline const juce::Colour accentLightSoft = accentLight.withAlpha (0.55f);

// Deck B's colour on the Live tab and in the deck switch (deck A's is the accent).
inline const juce::Colour deckB { 0xffff7a45 };

// The text of a lit text button and of a lit step.
inline const juce::Colour litText { 0xff1c0304 };

// Knob and fader-cap drawing: the track under the value arc, the body's gradient and
// outline, its highlight and shadow, and the pointer (also the play-step outline).
inline const juce::Colour knobTrack { 0xff161b25 };
inline const juce::Colour knobBodyTop { 0xff252b37 };
inline const juce::Colour knobBodyBottom { 0xff0b0d12 };
inline const juce::Colour knobBodyOutline { 0xff2c3443 };
inline const juce::Colour knobHighlight { 0x0dffffff };
inline const juce::Colour knobShadow { 0xe6000000 };
inline const juce::Colour pointer { 0xffffe6e6 };

// The voice displays' background, the valve's glow, and the Link button's warning.
inline const juce::Colour displayBackground { 0xff06080c };
inline const juce::Colour valveGlow { 0xffff7a2e };
inline const juce::Colour warning { 0xffffb347 };

// A deck's level meter: its background and the top of its bar.
inline const juce::Colour meterBackground { 0xff030406 };
inline const juce::Colour meterTop { 0xffffd0d0 };

// The Rec button while it records.
inline const juce::Colour recording { 0xffd0202a };

// The MIDI-learn overlay: the shade over the window, a control's label, the banner.
inline const juce::Colour learnShade { 0x59000000 };
inline const juce::Colour learnLabel { 0xe0101418 };
inline const juce::Colour learnBanner { 0xf0080a0e };

// The UI font's extra kerning and the header text path's.
constexpr float uiFontKerning = 0.09f;
constexpr float headerKerning = 0.12f;
}

// Track colour by track number (0 kick .. 6 slicer); anything else gives the accent.
juce::Colour getTrackColour (int track) noexcept;

// The family of the editor's text face. On Linux JUCE's default sans face is DejaVu Sans,
// too wide for the fixed boxes of this layout, so there it is Noto Sans (Debian's
// fonts-noto-core) when that is installed; elsewhere, or without it, JUCE's default sans face.
const juce::String& uiTypefaceName();

// The editor's text face at the given height and JUCE style flags (bold 1, italic 2,
// underlined 4), without extra kerning: the face of value boxes, names and other plain texts.
juce::Font makePlainUiFont (float height, int styleFlags = 0);

// The editor's font: the text face at the given height and style flags with the UI kerning.
juce::Font makeUiFont (float height, int styleFlags);

// The header face: "Segoe UI" Bold where it is installed, else a bold sans face that is.
juce::Typeface::Ptr headerTypeface();

// Fills a rounded plate over the whole of a component's bounds with a 1 px outline.
void drawPlate (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour fill, juce::Colour outline, float radius);

// One line, left-aligned and vertically centred in the area in the current font: a name, then
// a mark right after it (" *" for an edited preset). A name too long for the area is squeezed
// down to the given horizontal scale, then cut with an ellipsis; the mark is never cut.
void drawNameWithMark (juce::Graphics& g, const juce::String& name, const juce::String& mark, juce::Rectangle<int> area,
                       float minimumHorizontalScale);

// The glyph outlines of one line of text in the header face, baseline origin at (x, y).
juce::Path makeTextPath (const juce::String& text, float height, float x, float y);
}
