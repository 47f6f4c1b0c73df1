// libFuzzer target: pack import. Each input is written as a ".vlpack" file under
// a throwaway HOME and imported; whatever it holds, the import must not crash
// and must write only inside the user preset folder: the preset file directly
// in it, unpacked samples directly in Samples/<preset name>/.
//
// Built and linked with the shared code target Velmora; seeds are in
// tests/fuzz/corpus/fuzz_pack_import/.
#include "processor/PresetPacks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
class ThrowawayHome
{
public:
    ThrowawayHome()
    {
        auto templ = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();

        if (::mkdtemp (templ.data()) == nullptr)
            std::abort();

        path = templ;
        ::setenv ("HOME", templ.c_str(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DATA_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    ~ThrowawayHome()
    {
        std::error_code ec;
        std::filesystem::remove_all (path, ec);
    }

    juce::File folder() const { return juce::File (juce::String (path)); }

private:
    std::string path;
};

const ThrowawayHome& home()
{
    static const ThrowawayHome instance;
    return instance;
}

/** Whether a file or folder left behind below HOME is one the import may write. */
bool isAllowed (const juce::File& f, const juce::File& pack)
{
    const auto userFolder = bv::presets::getUserFolder();
    const auto samples = bv::presets::getImportedSamplesFolder();

    if (f == pack || f == userFolder || userFolder.isAChildOf (f))
        return true; // the input, the user folder or a folder on the way to it

    if (f.getParentDirectory() == userFolder)
        return f == samples || (f.existsAsFile() && f.hasFileExtension (bv::presets::presetFileExtension));

    if (f.getParentDirectory() == samples)
        return f.isDirectory();

    return f.getParentDirectory().getParentDirectory() == samples && f.existsAsFile();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto root = home().folder();
    const auto pack = root.getChildFile ("input.vlpack");

    if (! pack.replaceWithData (data, size))
        std::abort();

    bv::PresetListEntry entry;
    const auto result = bv::presets::importPreset (pack, entry);

    if (result.wasOk()
        && (! entry.file.existsAsFile() || entry.file.getParentDirectory() != bv::presets::getUserFolder()))
        std::abort();

    for (const auto& found : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        if (! isAllowed (found.getFile(), pack))
        {
            std::fprintf (stderr, "written outside the user preset folder: %s\n",
                          found.getFile().getFullPathName().toRawUTF8());
            std::abort();
        }

    bv::presets::getUserFolder().deleteRecursively();
    return 0;
}
