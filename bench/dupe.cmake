# The duplicate search: a driver for side-by-side runs (compare_dupe.sh)
# and the checksum's throughput.
add_executable(dupe_find ${CMAKE_CURRENT_LIST_DIR}/dupe_find.cpp)
target_link_libraries(dupe_find PRIVATE tamso_dupe_engine)
set_target_properties(dupe_find PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
tamso_add_benchmark(crc_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/crc_bench.cpp LIBS tamso_dupe_engine)
