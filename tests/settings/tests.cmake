target_compile_definitions(${target} PRIVATE VELMORA_SNAPSHOT_DIR="${CMAKE_BINARY_DIR}/snapshots")
gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
