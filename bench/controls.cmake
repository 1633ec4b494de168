if(TAMSO_GUI)
  tamso_add_benchmark(list_sort_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/list_sort_bench.cpp LIBS tamso_controls_furniture)
endif()
