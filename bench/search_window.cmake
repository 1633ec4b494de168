# The search window's whole flow (query typed, rows shown, first selected)
# against the search engine alone, and how soon it answers Esc while it
# searches.  Prints its own figures.
if(TARGET tamso_browser AND TARGET tamso_catalog_fakes)
  add_executable(search_window_bench ${CMAKE_CURRENT_LIST_DIR}/search_window_bench.cpp)
  target_link_libraries(search_window_bench PRIVATE tamso_browser tamso_catalog_fakes)
  set_target_properties(search_window_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
