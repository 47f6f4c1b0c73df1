#include "engine/files/OutsideFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bv
{
namespace
{
bool isRegularOfAtMost (const struct stat& info, size_t maxBytes)
{
    return S_ISREG (info.st_mode) && info.st_size >= 0 && (uintmax_t) info.st_size <= (uintmax_t) maxBytes;
}

class FileDescriptor
{
public:
    explicit FileDescriptor (int d) : fd (d) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;

    const int fd;
};
} // namespace

bool isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info = {};
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
    const auto path = file.getFullPathName();
    struct stat info = {};

    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || ! isRegularOfAtMost (info, maxBytes))
        return std::nullopt;

    // Should a pipe have taken the file's place since, this open does not wait for a
    // writer, and what was opened is checked again.
    const FileDescriptor in (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));

    if (in.fd < 0 || ::fstat (in.fd, &info) != 0 || ! isRegularOfAtMost (info, maxBytes))
        return std::nullopt;

    // One byte more than the file holds: a file that grows while it is read is refused.
    const auto size = (size_t) info.st_size;
    juce::MemoryBlock bytes (size + 1);
    size_t got = 0;

    while (got <= size)
    {
        const auto n = ::read (in.fd, static_cast<char*> (bytes.getData()) + got, size + 1 - got);

        if (n == 0)
            break;

        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }

        got += (size_t) n;
    }

    if (got > size)
        return std::nullopt;

    bytes.setSize (got);
    return bytes;
}
} // namespace bv
