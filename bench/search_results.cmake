tamso_add_benchmark(search_results_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/search_results_bench.cpp
                    LIBS tamso_scan_views tamso_export)
