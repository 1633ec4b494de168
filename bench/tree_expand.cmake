# Expand All and Collapse All of the main window's folder tree over a
# catalog of 100,000 folders (offscreen).
if(TARGET tamso_scan_views_widgets)
  tamso_add_benchmark(tree_expand_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_expand_bench.cpp
    LIBS tamso_scan_views_widgets)
endif()
