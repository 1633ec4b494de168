# Opening a large catalog in the main window against reading it alone, and
# listing and sorting a 100,000-file folder there.  Prints its own figures.
if(TARGET tamso_browser AND TARGET tamso_catalog_fakes)
  add_executable(main_window_bench ${CMAKE_CURRENT_LIST_DIR}/main_window_bench.cpp)
  target_link_libraries(main_window_bench PRIVATE tamso_browser tamso_catalog_fakes)
  set_target_properties(main_window_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
