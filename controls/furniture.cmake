# Dialog furniture and window shapes.  The region data (with the outlines
# of the splash and About windows among the resources) is Qt Gui only, so
# the sanitizer build tests its reader; the drawn controls need Widgets.
tamso_add_library(tamso_controls_shapes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/region_data.cpp
  PUBLIC_LIBS tamso_common Qt6::Gui)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/regions/about.rgn PROPERTIES QT_RESOURCE_ALIAS 101)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/regions/splash.rgn PROPERTIES QT_RESOURCE_ALIAS 102)
qt_add_resources(tamso_controls_shapes "window_outlines"
  PREFIX /REGION
  BASE ${CMAKE_SOURCE_DIR}/resources/regions
  FILES ${CMAKE_SOURCE_DIR}/resources/regions/about.rgn ${CMAKE_SOURCE_DIR}/resources/regions/splash.rgn)

if(TAMSO_GUI)
  tamso_add_library(tamso_controls_furniture
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/small_controls.cpp
      ${CMAKE_CURRENT_LIST_DIR}/region.cpp
    PUBLIC_LIBS tamso_controls_shapes tamso_platform Qt6::Widgets)
endif()
