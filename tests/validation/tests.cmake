# The validation tests load the built plug-in bundle, so it must exist first.
add_dependencies(${target} Velmora_VST3)
gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "-ValidationEditor.*" PROPERTIES TIMEOUT 300)

# The editor needs a display: it runs in a private X server of its own.
find_program(VELMORA_XVFB_RUN xvfb-run)
if(VELMORA_XVFB_RUN)
    add_test(NAME ValidationEditor.OpensAndClosesWhileAudioRenders
        COMMAND ${VELMORA_XVFB_RUN} -a $<TARGET_FILE:${target}> --gtest_filter=ValidationEditor.*)
    set_tests_properties(ValidationEditor.OpensAndClosesWhileAudioRenders PROPERTIES TIMEOUT 300)
endif()
# The test program is an X client of its own when it opens the editor.
find_package(X11 REQUIRED)
target_link_libraries(${target} PRIVATE X11::X11)
