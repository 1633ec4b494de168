# The splitter's engine as a command-line tool, so that compare_splitter.sh
# can time it with hyperfine against split(1) on the same file.
add_executable(split_tool ${CMAKE_CURRENT_LIST_DIR}/split_tool.cpp)
target_link_libraries(split_tool PRIVATE tamso_splitter_core)
set_target_properties(split_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
