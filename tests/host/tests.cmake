# The host tests load the built plug-in bundle, so it must exist first.
add_dependencies(${target} Velmora_VST3)
gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
