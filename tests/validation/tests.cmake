# The validation tests load the built plug-in bundle, so it must exist first.
add_dependencies(${target} Velmora_VST3)
gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "-ValidationEditor.*" PROPERTIES TIMEOUT 300)

# The test program is an X client of its own when it opens the editor.
find_package(X11 REQUIRED)
target_link_libraries(${target} PRIVATE X11::X11)

# The audio thread's allocations and locks are counted while the hosted editor opens and closes.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/realtime/AudioThreadGuard.cpp)

# The editor needs a display. A leak report of JUCE's leak detector (in a debug build) fails it.
velmora_add_display_test(ValidationEditor.OpensAndClosesWhileAudioRenders ${target} ValidationEditor.*)
set_tests_properties(ValidationEditor.OpensAndClosesWhileAudioRenders PROPERTIES
    FAIL_REGULAR_EXPRESSION "Leaked objects detected")

# Both programs bind every symbol at load (no lazy binding on the audio thread).
foreach(program Velmora_VST3 Velmora_Standalone)
    add_test(NAME ${program}.BindsEverySymbolAtLoad
        COMMAND sh -c "readelf -d \"$1\" | grep -q BIND_NOW" sh $<TARGET_FILE:${program}>)
endforeach()

# The VST3 module exports its three entry points and no C++ code a host could bind instead of its own.
if(UNIX AND NOT APPLE)
    add_test(NAME Velmora_VST3.ExportsOnlyItsEntryPoints
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:Velmora_VST3>
            "-DEXPECTED=GetPluginFactory\;ModuleEntry\;ModuleExit" -P ${CMAKE_CURRENT_SOURCE_DIR}/validation/ExportedSymbols.cmake)
endif()
