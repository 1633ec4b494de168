# The scan of a folder into a catalog, readers off: a driver for the
# side-by-side run against find (compare_scan.sh).
add_executable(scan_tree ${CMAKE_CURRENT_LIST_DIR}/scan_tree.cpp)
target_link_libraries(scan_tree PRIVATE tamso_scan tamso_catalog Qt6::Gui)
set_target_properties(scan_tree PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
