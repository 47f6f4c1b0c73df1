// The standalone application: JUCE's standalone window and plug-in holder, given their
// settings file (the audio device setup "audioSetup", the plug-in state "filterState", the
// window position and the last state file) through the outside checks. JUCE's own
// application class loads that file unchecked: one nested a few hundred thousand deep
// crashed the app as it started, and a named pipe at its path held it up for ever.
#include "processor/SafeProperties.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace bv
{
namespace
{
/** The path at which JUCE's standalone application keeps its settings, so that a user's
    device setup and state carry over: "~/.config/Velmora.settings" on Linux. */
juce::File standaloneSettingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options.getDefaultFile();
}

/** JUCE's standalone application, with the settings kept by a StoredPropertySet in place of
    JUCE's PropertiesFile: same file, layout, keys and save delay. */
class StandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // JUCE's default: changes are written three seconds after the last one, and at the end.
        settings = std::make_unique<StoredPropertySet> (standaloneSettingsFile(), PropertyValues::mayBeReadAsXml, 3000);

#ifdef JucePlugin_PreferredChannelConfigurations
        juce::StandalonePluginHolder::PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts> configurations (
            channels, juce::numElementsInArray (channels));
#else
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts> configurations;
#endif

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings.get(), false, juce::String(), nullptr, configurations);
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // The window stores its position as it goes; then the set writes what changed.
        mainWindow = nullptr;
        settings = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    std::unique_ptr<StoredPropertySet> settings;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace
} // namespace bv

// The standalone program's entry (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP is set for it).
JUCE_CREATE_APPLICATION_DEFINE (bv::StandaloneApp)
