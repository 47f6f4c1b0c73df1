// Every control bound to a parameter, on every page and in the Live panel, moves it the way a
// host must see it: a gesture begins, the value changes, the gesture ends. Typing into a knob's
// text box sets the value typed, and the box then shows it.
#include "SoundPagesTestSupport.h"
#include "panels/live/LivePanel.h"

#include <gtest/gtest.h>

using pagetest::OpenEditor;

namespace
{
/** Records, per parameter id, "+" for a gesture's begin, "=" for a value and "-" for its end. */
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    explicit HostRecorder (BrumvelAudioProcessor& p) : processor (p)
    {
        for (auto* param : p.getParameters())
            param->addListener (this);
    }
    ~HostRecorder() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { add (index, "="); }
    void parameterGestureChanged (int index, bool starting) override { add (index, starting ? "+" : "-"); }

    void add (int index, const char* sign)
    {
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            log[p->paramID] += sign;
    }

    /** True when the parameter's record is one gesture holding at least one value. */
    bool oneGestureWithValues (const juce::String& id) const
    {
        const auto it = log.find (id);
        if (it == log.end())
            return false;
        const auto& s = it->second;
        return s.startsWith ("+") && s.endsWith ("-") && s.containsChar ('=')
               && s.substring (1, s.length() - 1).containsOnly ("=");
    }

    juce::String of (const juce::String& id) const
    {
        const auto it = log.find (id);
        return it == log.end() ? juce::String ("(nothing)") : it->second;
    }

    BrumvelAudioProcessor& processor;
    std::map<juce::String, juce::String> log;
};

struct Target
{
    juce::Component* component;
    juce::String paramId;
    int mode;
    float value;
};

/** Every control tagged with a parameter below the editor, and the Live panel's controls; deck
    B's own sound parameters and the actions are left out (they are not host parameters). */
std::vector<Target> boundControls (BrumvelAudioProcessorEditor& editor)
{
    std::vector<Target> found;
    for (auto* c : bvtest::findAll<juce::Component> (editor))
    {
        const auto id = c->getProperties()["midiLearnParam"].toString();
        if (id.isNotEmpty() && bvtest::findFirst<bv::LivePanel> (editor, [c] (bv::LivePanel& l) {
                                   return l.isParentOf (c);
                               }) == nullptr)
            found.push_back ({ c, id, (int) c->getProperties()["midiLearnMode"], 0.0f });
    }
    if (auto* live = bvtest::findFirst<bv::LivePanel> (editor, [] (bv::LivePanel&) { return true; }))
    {
        std::vector<bv::LearnTarget> targets;
        live->collectLearnTargets (targets);
        for (const auto& t : targets)
            if (! t.isXYPad && ! t.paramId.startsWith ("B:") && ! t.paramId.startsWith ("action:"))
                found.push_back ({ t.component, t.paramId, t.mode, t.value });
    }
    return found;
}

juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> where)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, where, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, where, now, 1, false);
}

/** Types the text into the slider's value box and presses Return. */
void typeInto (juce::Slider& slider, const juce::String& text)
{
    auto* box = bvtest::findFirst<juce::Label> (slider, [] (juce::Label&) { return true; });
    ASSERT_NE (box, nullptr);
    box->showEditor();
    auto* editor = box->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, true);
    box->hideEditor (false);
}

juce::String boxText (juce::Slider& slider)
{
    auto* box = bvtest::findFirst<juce::Label> (slider, [] (juce::Label&) { return true; });
    return box != nullptr ? box->getText() : juce::String();
}
} // namespace

TEST (ParameterGestures, EveryBoundControlMovesItsParameterInOneGesture)
{
    OpenEditor o;
    o.editor->setSize (1180, 912);
    auto targets = boundControls (*o.editor);
    int knobs = 0, sliders = 0, boxes = 0, buttons = 0;
    for (const auto& t : targets)
    {
        auto* param = o.processor->getParameterState().getParameter (t.paramId);
        ASSERT_NE (param, nullptr) << t.paramId;
        SCOPED_TRACE (t.paramId.toStdString());
        // The same start each time: a value away from both ends, so a change either way shows.
        param->setValueNotifyingHost (0.5f);
        bvtest::pumpMessages (5);
        HostRecorder host (*o.processor);

        if (auto* knob = dynamic_cast<bv::Knob*> (t.component))
        {
            if (! knob->slider.isEnabled())
                continue; // showing a host's value, not its parameter
            auto& s = knob->slider;
            const auto target = param->convertFrom0to1 (param->getValue() < 0.5f ? 0.8f : 0.2f);
            const auto typed = s.getTextFromValue (s.snapValue (target, juce::Slider::notDragging));
            typeInto (s, typed);
            EXPECT_EQ (boxText (s), typed) << "typed " << typed;
            EXPECT_EQ (s.getTextFromValue (param->convertFrom0to1 (param->getValue())), typed);
            ++knobs;
        }
        else if (auto* slider = dynamic_cast<juce::Slider*> (t.component))
        {
            const auto c = slider->getLocalBounds().getCentre().toFloat();
            const auto to =
                c + (slider->isHorizontal() ? juce::Point<float> (25.0f, 0.0f) : juce::Point<float> (0.0f, -25.0f));
            slider->mouseDown (mouseAt (*slider, c));
            slider->mouseDrag (mouseAt (*slider, to));
            slider->mouseUp (mouseAt (*slider, to));
            ++sliders;
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (t.component))
        {
            box->setSelectedItemIndex (box->getSelectedItemIndex() == 0 ? 1 : 0, juce::sendNotificationSync);
            ++boxes;
        }
        else if (auto* button = dynamic_cast<juce::Button*> (t.component))
        {
            if (t.mode == 2 && std::abs (param->convertFrom0to1 (param->getValue()) - t.value) < 1.0e-4f)
                param->setValueNotifyingHost (param->convertTo0to1 (t.value == 0.0f ? 1.0f : 0.0f));
            host.log.clear();
            button->triggerClick();
            bvtest::pumpMessages (20);
            ++buttons;
        }
        else
        {
            ADD_FAILURE() << "a bound control of an unknown kind";
            continue;
        }
        EXPECT_TRUE (host.oneGestureWithValues (t.paramId)) << "host saw " << host.of (t.paramId);
    }
    // Each kind is met: the pages' knobs and boxes, the toggles, the Live faders.
    EXPECT_GT (knobs, 50);
    EXPECT_GT (sliders, 2);
    EXPECT_GT (boxes, 5);
    EXPECT_GT (buttons, 10);
}
