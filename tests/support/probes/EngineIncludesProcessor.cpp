// Compiled with the engine's include paths by the test "EngineBoundary.ProcessorIncludeFails",
// which passes only when this file does not build: the engine cannot see the processor.
#include "engine/Track.h"
#include "processor/Parameters.h"
