# Helpers on the programs' Qt item views (check marks, styles, arrange,
# removing the selection); window code, so only with the GUI.
if(TAMSO_GUI)
  tamso_add_library(tamso_list_view
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_view_helpers.cpp
    PUBLIC_LIBS tamso_scan_views_widgets Qt6::Widgets)
endif()
