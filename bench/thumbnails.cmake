# The thumbnail maker as a command-line tool, so that compare_thumbnails.sh
# can time it with hyperfine against vipsthumbnail on the same photos.
if(TARGET tamso_thumbnails)
  add_executable(thumbnail_tool ${CMAKE_CURRENT_LIST_DIR}/thumbnail_tool.cpp)
  target_link_libraries(thumbnail_tool PRIVATE tamso_thumbnails)
  set_target_properties(thumbnail_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
