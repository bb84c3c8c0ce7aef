# tessaloom-cli: the command-line tool. The core library only: wx base and
# wxImage, no windows, so it runs without a display.
file(GLOB CLI_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(REMOVE_ITEM CLI_SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_main.cpp)

# The commands as a library of their own, so tests can call them in-process.
add_library(tessaloom_cli_commands STATIC ${CLI_SOURCES})
target_include_directories(tessaloom_cli_commands PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(tessaloom_cli_commands PRIVATE TESSALOOM_VERSION="${PROJECT_VERSION}")
target_link_libraries(tessaloom_cli_commands PUBLIC tessaloom_core)

add_executable(tessaloom-cli ${CMAKE_CURRENT_LIST_DIR}/cli_main.cpp)
target_link_libraries(tessaloom-cli PRIVATE tessaloom_cli_commands tessaloom_core)
set_target_properties(tessaloom-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
