// Test entry point. Every test gets a fresh, empty HOME so that nothing a test
// does can read or write the real user's settings, presets or recordings.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
class FreshHome : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo&) override
    {
        auto base = std::filesystem::temp_directory_path() / "velmora-test-XXXXXX";
        std::string templ = base.string();
        if (char* made = ::mkdtemp (templ.data()))
        {
            current = made;
            ::setenv ("HOME", made, 1);
            ::unsetenv ("XDG_CONFIG_HOME");
            ::unsetenv ("XDG_DATA_HOME");
            ::unsetenv ("XDG_DOCUMENTS_DIR");
            ::unsetenv ("XDG_MUSIC_DIR");
        }
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        if (! current.empty())
        {
            std::error_code ec;
            std::filesystem::remove_all (current, ec);
            current.clear();
        }
    }

private:
    std::string current;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshHome());

    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::MessageManager::deleteInstance();
    return result;
}
