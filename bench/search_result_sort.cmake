tamso_add_benchmark(search_result_sort_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/search_result_sort_bench.cpp
                    LIBS tamso_scan_views)
