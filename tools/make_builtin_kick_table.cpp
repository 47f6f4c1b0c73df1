// Writes the built-in kick's samples as C++ source (argument: the file to write).
// The build runs it and compiles its output into the engine; the samples are
// written as hexadecimal float literals, so they are read back bit for bit.

#include "engine/samples/BuiltInKick.h"

#include <cstdio>
#include <vector>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }

    std::vector<float> kick ((size_t) bv::dsp::builtInKickLength);
    bv::dsp::synthesiseBuiltInKick (kick.data());

    std::FILE* out = std::fopen (argv[1], "w");
    if (out == nullptr)
    {
        std::perror (argv[1]);
        return 1;
    }
    std::fprintf (out, "// Written by the build (make_builtin_kick_table); do not edit.\n"
                       "#include \"engine/samples/BuiltInKickTable.h\"\n\n"
                       "namespace bv::dsp\n{\nnamespace\n{\n"
                       "alignas (16) const float samples[builtInKickLength] = {\n");
    for (size_t i = 0; i < kick.size(); ++i)
        std::fprintf (out, "%af,%s", (double) kick[i], i % 8 == 7 ? "\n" : " ");
    std::fprintf (out, "\n};\n} // namespace\n\n"
                       "const float* builtInKickSamples() noexcept\n{\n    return samples;\n}\n"
                       "} // namespace bv::dsp\n");
    const bool written = std::ferror (out) == 0;
    if (std::fclose (out) != 0 || ! written)
    {
        std::fprintf (stderr, "%s: could not write\n", argv[1]);
        return 1;
    }
    return 0;
}
