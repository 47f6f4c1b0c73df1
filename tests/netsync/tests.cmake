# The sync tests: the protocol logic runs as ordinary tests; the tests that open
# sockets (suites named Socket*) run only inside a private network namespace that
# the wrapper creates, and skip themselves anywhere else.
gtest_discover_tests(${target} TEST_FILTER "-Socket*" TEST_PREFIX "netsync." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
add_test(NAME netsync.SocketTestsInPrivateNetwork
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run-in-private-network.sh $<TARGET_FILE:${target}> --gtest_filter=Socket*)
set_tests_properties(netsync.SocketTestsInPrivateNetwork PROPERTIES TIMEOUT 120
    SKIP_REGULAR_EXPRESSION "needs a private network namespace")
