# tessaloom-thumbnailer: the file managers' thumbnails of sprites and
# backgrounds. No windows: wx base and the image library only.
add_library(tessaloom_thumbnail STATIC ${CMAKE_CURRENT_LIST_DIR}/thumbnail.cpp)
target_include_directories(tessaloom_thumbnail PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tessaloom_thumbnail PUBLIC tessaloom_core)

add_executable(tessaloom-thumbnailer ${CMAKE_CURRENT_LIST_DIR}/thumbnailer_main.cpp)
target_link_libraries(tessaloom-thumbnailer PRIVATE tessaloom_thumbnail)
set_target_properties(tessaloom-thumbnailer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
