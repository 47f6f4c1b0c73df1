# Headless editor tests run as discovered; the ones that need a real window (suites named
# ...Window) run together in a private X server. The window test starts the built standalone
# app, reads the screen through Xlib and clicks and types through the XTest extension.
add_dependencies(${target} Velmora_Standalone)
target_compile_definitions(${target} PRIVATE
    VELMORA_STANDALONE_PATH="${CMAKE_BINARY_DIR}/Velmora_artefacts/$<CONFIG>/Standalone/Velmora")
find_package(X11 REQUIRED)
target_link_libraries(${target} PRIVATE X11::X11 X11::Xtst)

gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*Window.*" PROPERTIES TIMEOUT 300)
velmora_add_display_test(EditorWindowTests ${target} "*Window.*")

# Opening windows of our own on a bare X server needs the X error handler of the validation tests.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/validation/XErrors.cpp)
