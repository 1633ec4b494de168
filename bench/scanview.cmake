# Opening a large catalog and showing it: read, build the folder tree, list
# the largest folder and sort it.  Prints its own times.
if(TARGET tamso_scan_views)
  add_executable(scanview_bench ${CMAKE_CURRENT_LIST_DIR}/scanview_bench.cpp)
  target_link_libraries(scanview_bench PRIVATE tamso_scan_views)
  set_target_properties(scanview_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
