# Catalog search driver for bench/compare_search.sh (not a Google Benchmark:
# it times whole runs over catalog files, as a user's search does).
if(benchmark_FOUND)
  add_executable(search_bench ${CMAKE_CURRENT_SOURCE_DIR}/search_bench.cpp)
  target_link_libraries(search_bench PRIVATE tamso_catalog)
  set_target_properties(search_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
