# Dialog furniture, window shapes, list sorting and alpha pictures.  What
# needs no widgets (region data with the outlines of the splash and About
# windows among the resources, the sort keys of list cells, the alpha
# picture) is Qt Gui only, so the sanitizer build tests it; the drawn
# controls and the list sort need Widgets.
tamso_add_library(tamso_controls_base
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/region_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_sort_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/alpha_dib.cpp
  PUBLIC_LIBS tamso_common tamso_platform Qt6::Gui)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/regions/about.rgn PROPERTIES QT_RESOURCE_ALIAS 101)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/regions/splash.rgn PROPERTIES QT_RESOURCE_ALIAS 102)
qt_add_resources(tamso_controls_base "window_outlines"
  PREFIX /REGION
  BASE ${CMAKE_SOURCE_DIR}/resources/regions
  FILES ${CMAKE_SOURCE_DIR}/resources/regions/about.rgn ${CMAKE_SOURCE_DIR}/resources/regions/splash.rgn)

if(TAMSO_GUI)
  tamso_add_library(tamso_controls_furniture
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/small_controls.cpp
      ${CMAKE_CURRENT_LIST_DIR}/header_band.cpp
      ${CMAKE_CURRENT_LIST_DIR}/region.cpp
      ${CMAKE_CURRENT_LIST_DIR}/list_view_sort.cpp
      ${CMAKE_CURRENT_LIST_DIR}/list_text_model.cpp
      ${CMAKE_CURRENT_LIST_DIR}/sb_panel.cpp
      ${CMAKE_CURRENT_LIST_DIR}/theme_support.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tab_strip_pane.cpp
    PUBLIC_LIBS tamso_controls_base tamso_scan_views Qt6::Widgets)
endif()
