// The built standalone app, started as a user starts it: in a real window (the test's private X
// server), with a HOME of its own and no sound card. Over a settings file that it cannot read,
// the application settings or the file of the standalone window, it comes up, leaves the file as
// it was and quits cleanly; from a good standalone settings file the device setup and the
// plug-in state come back at every start.
#include "editor/XScreen.h"
#include "support/HostileXml.h"
#include "support/EditorHarness.h"
#include "support/OddFiles.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vtest
{
void installHostXErrorHandler(); // tests/validation/XErrors.cpp
}

namespace
{
/** The file in which JUCE's standalone window keeps its device setup, plug-in state and position. */
juce::File standaloneFile (const juce::File& home)
{
    return home.getChildFile (".config/Velmora.settings");
}

juce::File applicationSettingsFile (const juce::File& home)
{
    return home.getChildFile (".config/Tarvix/Velmora/settings.xml");
}

/** The built app on a display to which the test keeps its connection from start to end: an
    X server that loses its last client resets, and an app that starts meanwhile loses its own. */
class App
{
public:
    explicit App (::Display* display) : x (display)
    {
        // The app's window may go while the test looks at the screen, as the app quits.
        vtest::installHostXErrorHandler();
    }
    ~App() { process.kill(); }

    /** Starts the app with HOME at home; true once its editor is on the screen. */
    bool start (const juce::File& home)
    {
        const auto noAlsa = home.getChildFile ("no-alsa.conf");
        noAlsa.replaceWithText ("");
        const auto testHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("ALSA_CONFIG_PATH", noAlsa.getFullPathName().toRawUTF8(), 1);
        if (x != nullptr)
            xtest::announceCloseRequest (x);
        const bool started = x != nullptr && process.start (juce::StringArray { VELMORA_STANDALONE_PATH });
        ::setenv ("HOME", testHome.toRawUTF8(), 1);

        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (started && juce::Time::getMillisecondCounter() < deadline && process.isRunning())
        {
            if (xtest::findEditorWindow (x))
                return true;
            juce::Thread::sleep (200);
        }
        return false;
    }

    /** Closes the window as a user does; true when the app then ends by itself, with code 0. */
    bool close()
    {
        return xtest::closeEditorWindow (x) && process.waitForProcessToFinish (30000) && process.getExitCode() == 0;
    }

    bool running() { return process.isRunning(); }
    /** What the app wrote, once it has ended. */
    juce::String output()
    {
        return process.isRunning() ? juce::String ("(still running)") : process.readAllProcessOutput();
    }

private:
    ::Display* const x;
    juce::ChildProcess process;
};
} // namespace

TEST (StandaloneAppWindow, StartsOverASettingsFileItCannotReadAndLeavesItAsItWas)
{
    if (! bvtest::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const xtest::XConnection x;

    struct Place
    {
        const char* what;
        juce::File (*file) (const juce::File& home);
    };
    struct Kind
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
    };
    const Place places[] = { { "settings.xml", applicationSettingsFile }, { "Velmora.settings", standaloneFile } };
    const Kind kinds[] = {
        { "300000 nested elements",
          [] (const juce::File& f) {
              return f.replaceWithText (bvtest::deepSettingsXml ("<VALUE name=\"cueBeforeMain\" val=\"1\"/>"));
          } },
        { "a named pipe", bvtest::makeFifo },
        { "a link to /dev/zero", bvtest::makeZeroLink },
    };

    int n = 0;
    for (const auto& place : places)
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE (juce::String (place.what) + " as " + kind.what);
            const auto home = bvtest::testHome().getChildFile ("home-" + juce::String (++n));
            const auto file = place.file (home);
            ASSERT_TRUE (file.getParentDirectory().createDirectory() && kind.make (file));
            const auto before = bvtest::describeEntry (file);

            App app (x.display);
            if (! app.start (home))
            {
                ADD_FAILURE() << "the editor did not appear: " << app.output();
                continue;
            }
            juce::Thread::sleep (500);
            EXPECT_TRUE (app.running());
            EXPECT_EQ (bvtest::describeEntry (file), before) << "the file is left as it was while the app runs";
            EXPECT_TRUE (app.close()) << app.output();

            // Quitting writes the window's settings in place of an unreadable file of its own;
            // the application settings are written only when one changes.
            if (file == standaloneFile (home))
            {
                const bool replaced = bvtest::describeEntry (file) != before;
                EXPECT_TRUE (replaced);
                if (replaced)
                {
                    EXPECT_TRUE (juce::PropertiesFile (file, {}).containsKey ("filterState"));
                }
            }
            else
            {
                EXPECT_EQ (bvtest::describeEntry (file), before);
            }
        }
}

TEST (StandaloneAppWindow, TheDeviceSetupAndThePlugInStateComeBackAtEveryStart)
{
    if (! bvtest::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const xtest::XConnection x;

    // The settings as JUCE's own standalone application wrote them: a device setup the app
    // cannot open here (no sound card) and a state at 137 BPM.
    const auto home = bvtest::testHome();
    const juce::String setup = "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Studio Out\" "
                               "audioInputDeviceName=\"\" audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"256\"/>";
    {
        auto processor = bvtest::makeStandalone();
        processor->setParameterFromUi ("bpm", 137.0f);
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        ASSERT_TRUE (standaloneFile (home).getParentDirectory().createDirectory());
        juce::PropertiesFile written (standaloneFile (home), {});
        written.setValue ("audioSetup", juce::parseXML (setup).get());
        written.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (written.save());
    }

    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE ("start " + juce::String (start));
        const juce::Time longAgo (2001, 0, 1, 12, 0);
        ASSERT_TRUE (standaloneFile (home).setLastModificationTime (longAgo));
        App app (x.display);
        ASSERT_TRUE (app.start (home)) << "the editor did not appear: " << app.output();
        ASSERT_TRUE (app.close()) << app.output();
        EXPECT_GT (standaloneFile (home).getLastModificationTime().toMilliseconds(), longAgo.toMilliseconds())
            << "the settings were written as it quit";

        // The device manager keeps the setup it was given when the device cannot open, and the
        // window stores it again as it closes: the same text shows that the app read it.
        juce::PropertiesFile stored (standaloneFile (home), {});
        const auto storedSetup = stored.getXmlValue ("audioSetup");
        ASSERT_NE (storedSetup, nullptr);
        EXPECT_TRUE (storedSetup->isEquivalentTo (juce::parseXML (setup).get(), false));

        // The state stored as the window closed is the one it started with.
        juce::MemoryBlock state;
        ASSERT_TRUE (state.fromBase64Encoding (stored.getValue ("filterState")) && state.getSize() > 0);
        auto restored = bvtest::makeStandalone();
        restored->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_NEAR (restored->paramValue ("bpm"), 137.0f, 1e-3f);
    }
}
