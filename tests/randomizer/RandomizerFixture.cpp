/*
 * Rebuilds a parameter layout with chosen ids removed, logs what a host's parameters report, and
 * folds all values into one hash text. Everything here walks the parameters in layout order, so a
 * listener's index, a rebuilt layout and a digest agree on that order. An EventLog keeps a
 * reference to its host and unregisters itself on destruction, so the host must outlive it.
 */
#include "RandomizerFixture.h"

#include <cstdio>

namespace rtest
{
juce::AudioProcessorValueTreeState::ParameterLayout layoutWithout (const std::set<std::string>& leftOut)
{
    StateHost full;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (auto* p : full.ranged())
    {
        const auto id = p->getParameterID();
        if (leftOut.count (id.toStdString()) != 0)
            continue;

        const juce::ParameterID pid { id, 1 };
        const auto name = p->getName (100);

        // Nothing has changed the fresh host, so the current value passed on is the default. A
        // parameter of none of these four kinds would drop out of the layout.
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (p))
            layout.add (std::make_unique<juce::AudioParameterFloat> (pid, name, f->range, f->get()));
        else if (auto* b = dynamic_cast<juce::AudioParameterBool*> (p))
            layout.add (std::make_unique<juce::AudioParameterBool> (pid, name, b->get()));
        else if (auto* i = dynamic_cast<juce::AudioParameterInt*> (p))
            layout.add (std::make_unique<juce::AudioParameterInt> (pid, name, i->getRange().getStart(),
                                                                   i->getRange().getEnd(), i->get()));
        else if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (p))
            layout.add (std::make_unique<juce::AudioParameterChoice> (pid, name, c->choices, c->getIndex()));
    }

    return layout;
}

EventLog::EventLog (StateHost& h) : host (h)
{
    for (auto* p : host.getParameters())
        p->addListener (this);
}

EventLog::~EventLog()
{
    for (auto* p : host.getParameters())
        p->removeListener (this);
}

void EventLog::parameterValueChanged (int index, float)
{
    // The index is the position in getParameters(), and ranged() keeps that order, so it leads to
    // the right id.
    events[host.ranged()[(size_t) index]->getParameterID().toStdString()] += 'v';
}

void EventLog::parameterGestureChanged (int index, bool starting)
{
    events[host.ranged()[(size_t) index]->getParameterID().toStdString()] += starting ? 'b' : 'e';
}

std::string digest (const StateHost& host)
{
    // FNV-1a over "id=value;" for every parameter in layout order.
    juce::uint64 h = 14695981039346656037ull;
    for (auto* p : host.ranged())
    {
        char text[128];
        // Six digits hide differences in a float's last bits: 3.1400001 is written as 3.14.
        std::snprintf (text, sizeof (text), "%s=%.6g;", p->getParameterID().toRawUTF8(),
                       (double) p->convertFrom0to1 (p->getValue()));
        for (const char* c = text; *c != 0; ++c)
        {
            h ^= (juce::uint8) *c;
            h *= 1099511628211ull;
        }
    }

    char out[17];
    // Sixteen hex digits and the closing zero fill the 17 bytes.
    std::snprintf (out, sizeof (out), "%016llx", (unsigned long long) h);
    return out;
}
} // namespace rtest
