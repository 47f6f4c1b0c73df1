#pragma once

// Entries a folder may hold that are no regular file: a named pipe, whose open
// for reading waits for a writer, and a link to /dev/zero, which reads without
// end. A way to see that a call (on one of them, or on any input that could
// hold a reader up) returns in time, and that what lies at a path was left as it was.

#include <juce_core/juce_core.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bvtest
{
/** Makes a named pipe at file (its folder is created); false when that fails. */
inline bool makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** Makes file a symbolic link to /dev/zero (its folder is created); false when that fails. */
inline bool makeZeroLink (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return juce::File ("/dev/zero").createSymbolicLink (file, true);
}

/** What lies at the path, as far as a change to it would show: nothing, a named pipe, a
    link and its target, or a regular file, its size and a hash of its bytes. Nothing is opened but a
    regular file. */
inline juce::String describeEntry (const juce::File& file)
{
    struct stat info
    {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "nothing";
    if (S_ISLNK (info.st_mode))
        return "link to " + file.getLinkedTarget().getFullPathName();
    if (S_ISFIFO (info.st_mode))
        return "named pipe";
    if (! S_ISREG (info.st_mode))
        return "something else";
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto hash =
        std::hash<std::string_view> {}(std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    return "file of " + juce::String ((juce::int64) bytes.getSize()) + " bytes, hash "
           + juce::String::toHexString ((juce::int64) hash);
}

/** Runs call on a thread of its own and gives whether it returned within the time. When it
    did not and the call waits in the open of a named pipe, opening that pipe for writing lets
    it go on, so that the thread ends; the call must hold copies of what it uses. */
inline bool returnsWithin (std::chrono::milliseconds limit, std::function<void()> call,
                           const juce::File& pipeItMayWaitOn = {})
{
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread ([call = std::move (call), done] {
        call();
        done->set_value();
    }).detach();

    if (finished.wait_for (limit) == std::future_status::ready)
        return true;

    if (pipeItMayWaitOn != juce::File())
    {
        const int writer = ::open (pipeItMayWaitOn.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
        {
            ::close (writer);
            finished.wait_for (std::chrono::seconds (5));
        }
    }
    return false;
}
} // namespace bvtest
