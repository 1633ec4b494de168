tamso_add_benchmark(size_text_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/size_text_bench.cpp LIBS tamso_common)
