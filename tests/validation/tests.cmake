# The validation tests load the built plug-in bundle, so it must exist first.
add_dependencies(${target} Velmora_VST3)
gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "-ValidationEditor.*" PROPERTIES TIMEOUT 300)

# The test program is an X client of its own when it opens the editor.
find_package(X11 REQUIRED)
target_link_libraries(${target} PRIVATE X11::X11)

# The editor needs a display: it runs in a private X server of its own when xvfb-run is there,
# and otherwise skips unless a display is already set. Tests that start an X server share the
# "xvfb" lock so that two xvfb-run -a never race for the same display number.
find_program(VELMORA_XVFB_RUN xvfb-run)
set(editor_test ValidationEditor.OpensAndClosesWhileAudioRenders)
if(VELMORA_XVFB_RUN)
    add_test(NAME ${editor_test}
        COMMAND ${VELMORA_XVFB_RUN} -a $<TARGET_FILE:${target}> --gtest_filter=ValidationEditor.*)
    set_tests_properties(${editor_test} PROPERTIES RESOURCE_LOCK xvfb)
else()
    add_test(NAME ${editor_test} COMMAND ${target} --gtest_filter=ValidationEditor.*)
endif()
set_tests_properties(${editor_test} PROPERTIES TIMEOUT 300 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
