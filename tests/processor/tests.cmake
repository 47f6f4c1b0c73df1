# Headless tests run as discovered; the ones that start the built standalone app in a real
# window (suites named ...Window) run together in a private X server, with the editor tests'
# view of the screen.
add_dependencies(${target} Velmora_Standalone)
target_compile_definitions(${target} PRIVATE
    VELMORA_STANDALONE_PATH="${CMAKE_BINARY_DIR}/Velmora_artefacts/$<CONFIG>/Standalone/Velmora")
find_package(X11 REQUIRED)
target_link_libraries(${target} PRIVATE X11::X11 X11::Xtst)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/editor/XScreen.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/validation/XErrors.cpp)

gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*Window.*" PROPERTIES TIMEOUT 300)
velmora_add_display_test(ProcessorWindowTests ${target} "*Window.*")
