// libFuzzer target: the application settings file as a crash mid-write, a careless tool or
// a corrupt disk may leave it. Whatever its bytes, every key reads as stored or as its
// default without a crash, the sync offset stays within its limits, reading leaves the
// file as it was, and a write afterwards gives a file in which every key reads as before.
// The same bytes as the standalone window's settings file: every key also reads as XML (as
// JUCE's window reads its device setup) without a crash, and a write keeps every key.
//
// The file lies under the fuzzer's HOME, which tools/fuzz.sh makes fresh for the run.
#include "processor/SafeProperties.h"
#include "processor/Settings.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t*, std::size_t);

namespace
{
const std::array<const char*, 5> boolKeys { "showTooltips", "presetSoundOnly", "presetShowFactory", "cueBeforeMain",
                                            "kovEnabled" };

void check (bool condition)
{
    if (! condition)
        std::abort();
}

/** Every key as it reads now: each bool with both defaults (so an absent key shows), then the offset. */
struct Reading
{
    std::array<bool, 2 * boolKeys.size()> bools {};
    double offsetMs = 0.0;

    static Reading now()
    {
        Reading r;
        for (size_t i = 0; i < boolKeys.size(); ++i)
        {
            r.bools[2 * i] = bv::settings::getBool (boolKeys[i], false);
            r.bools[2 * i + 1] = bv::settings::getBool (boolKeys[i], true);
        }
        r.offsetMs = bv::settings::readKovOffsetMs();
        return r;
    }

    bool operator== (const Reading& other) const { return bools == other.bools && offsetMs == other.offsetMs; }
};

/** Puts the bytes in the file, none included. */
void writeBytes (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    check (out.openedOk() && out.write (data, size));
}

/** The file holds the bytes as they were written. */
void checkHolds (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock stored;
    check (file.loadFileAsData (stored) && stored.getSize() == size
           && (size == 0 || std::memcmp (stored.getData(), data, size) == 0));
}

/** The bytes as the standalone window's settings file, whose values JUCE may read as XML. */
void checkAsStandaloneFile (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    writeBytes (file, data, size);
    juce::StringPairArray read;
    {
        bv::StoredPropertySet set (file, bv::PropertyValues::mayBeReadAsXml, 0);
        read = set.getAllProperties();
        for (const auto& key : read.getAllKeys())
            set.getXmlValue (key);
        checkHolds (file, data, size);
        set.setValue ("fuzzProbe", "1");
    }

    read.set ("fuzzProbe", "1");
    check (bv::StoredPropertySet (file, bv::PropertyValues::mayBeReadAsXml, -1).getAllProperties() == read);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = bv::settings::getFile();
    static const bool folderMade = file.getParentDirectory().createDirectory();
    check (folderMade);

    writeBytes (file, data, size);
    const auto before = Reading::now();
    check (std::isfinite (before.offsetMs) && std::abs (before.offsetMs) <= bv::settings::kovOffsetLimitMs);
    checkHolds (file, data, size);

    // A write keeps every key it can read and adds its own.
    bv::settings::setBool ("fuzzProbe", true);
    check (bv::settings::getBool ("fuzzProbe", false));
    check (Reading::now() == before);

    checkAsStandaloneFile (file, data, size);
    return 0;
}
