# The file work behind the preset bar's dialogs runs headless; the dialogs, choosers and
# alerts themselves (suite PresetBarWindow) need a display and run in a private X server.
gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "-PresetBarWindow.*" PROPERTIES TIMEOUT 300)

# Opening windows on a bare X server needs the X error handler that the validation tests use.
find_package(X11 REQUIRED)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/validation/XErrors.cpp)
target_link_libraries(${target} PRIVATE X11::X11)

find_program(VELMORA_XVFB_RUN xvfb-run)
set(window_test PresetBarWindow)
if(VELMORA_XVFB_RUN)
    add_test(NAME ${window_test}
        COMMAND ${VELMORA_XVFB_RUN} -a $<TARGET_FILE:${target}> --gtest_filter=PresetBarWindow.*)
    set_tests_properties(${window_test} PROPERTIES RESOURCE_LOCK xvfb)
else()
    add_test(NAME ${window_test} COMMAND ${target} --gtest_filter=PresetBarWindow.*)
endif()
set_tests_properties(${window_test} PROPERTIES TIMEOUT 300 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
