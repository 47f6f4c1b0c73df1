// A host's own X error handler. JUCE installs none when it is not the application itself, and
// Xlib's default handler ends the process on harmless errors, such as a window-manager property
// missing on a bare X server.
#include <X11/Xlib.h>

namespace vtest
{
namespace
{
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void installHostXErrorHandler()
{
    XSetErrorHandler (ignoreError);
}
} // namespace vtest
