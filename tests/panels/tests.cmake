# Tests that open sockets have "Socket" in their names and run only inside a private
# network namespace (see tests/netsync); everywhere else they skip themselves.
gtest_discover_tests(${target} TEST_FILTER "-*Socket*:*Window.*" DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
add_test(NAME panels.SocketTestsInPrivateNetwork
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/netsync/run-in-private-network.sh $<TARGET_FILE:${target}> --gtest_filter=*Socket*)
set_tests_properties(panels.SocketTestsInPrivateNetwork PROPERTIES TIMEOUT 120
    SKIP_REGULAR_EXPRESSION "needs a private network namespace")

# Suites named *Window need a display: they run in a private X server of their own.
find_package(X11 REQUIRED)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/validation/XErrors.cpp)
target_link_libraries(${target} PRIVATE X11::X11)
velmora_add_display_test(panels.WindowTests ${target} "*Window.*")
