# Exporting a catalog of a million files against reading it; prints its own
# figures.
if(TARGET tamso_export)
  add_executable(export_bench ${CMAKE_CURRENT_SOURCE_DIR}/export_bench.cpp)
  target_link_libraries(export_bench PRIVATE tamso_export)
  set_target_properties(export_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
