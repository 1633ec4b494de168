# Content readers against the libraries people know: MP3 tags and timing
# against TagLib, the thumbnail JPEG encoder against libjpeg-turbo.  Both
# reference libraries are used only here.
pkg_check_modules(TAMSO_BENCH_TAGLIB QUIET IMPORTED_TARGET taglib)
find_package(JPEG QUIET)
if(TARGET tamso_readers AND TAMSO_BENCH_TAGLIB_FOUND)
  tamso_add_benchmark(mp3_reader_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/mp3_reader_bench.cpp
    LIBS tamso_readers PkgConfig::TAMSO_BENCH_TAGLIB)
endif()
if(TARGET tamso_readers AND JPEG_FOUND)
  tamso_add_benchmark(jpeg_encoder_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/jpeg_encoder_bench.cpp
    LIBS tamso_readers JPEG::JPEG)
endif()
