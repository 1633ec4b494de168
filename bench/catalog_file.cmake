# Catalog file write and read at a million files; prints its own figures.
if(TARGET tamso_catalog)
  add_executable(catalog_file_bench ${CMAKE_CURRENT_SOURCE_DIR}/catalog_file_bench.cpp)
  target_link_libraries(catalog_file_bench PRIVATE tamso_catalog ZLIB::ZLIB)
  set_target_properties(catalog_file_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
# The anchor of compare_catalog.sh: zlib alone, without Qt.
add_executable(bare_inflate ${CMAKE_CURRENT_SOURCE_DIR}/bare_inflate.cpp)
target_link_libraries(bare_inflate PRIVATE ZLIB::ZLIB)
set_target_properties(bare_inflate PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
