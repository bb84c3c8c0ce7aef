# The command-line tool: its argument handling in-process, and every command
# run as a real child process on small files the tests make.
file(GLOB CLI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_cli ${CLI_TEST_SOURCES})
target_link_libraries(test_cli PRIVATE tessaloom_cli_commands tessaloom_core test_main_console)
target_compile_definitions(test_cli PRIVATE ${TESSALOOM_TEST_DEFINITIONS}
                                            TESSALOOM_CLI="$<TARGET_FILE:tessaloom-cli>")
add_dependencies(test_cli tessaloom-cli)
gtest_discover_tests(test_cli DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
