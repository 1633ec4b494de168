# Batch renames: 10,000 files by a numbered template, 2,000 JPEGs by EXIF
# date.  The same binary makes the photo set and runs one rename for the
# side-by-side comparison with jhead (bench/compare_renamers.sh).
tamso_add_benchmark(renamers_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/renamers_bench.cpp
  LIBS tamso_plivet_engine tamso_glimvane_engine Qt6::Gui)
