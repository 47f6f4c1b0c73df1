/*
 * Keeps one optional seed in a function-local static; changing it affects only generators made
 * afterwards, not those already handed out.
 */
#include "editor/EditorRandom.h"

namespace bv
{
namespace
{
std::optional<juce::int64>& fixedSeed()
{
    static std::optional<juce::int64> seed;
    return seed;
}
} // namespace

juce::Random makeEditorRandom()
{
    const auto seed = fixedSeed();
    return seed.has_value() ? juce::Random (*seed) : juce::Random(); // the default constructor seeds randomly
}

void setEditorRandomSeed (std::optional<juce::int64> seed)
{
    fixedSeed() = seed;
}
} // namespace bv
