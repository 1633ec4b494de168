# The control library's services and small controls with few callers: the
# subclassing service and the chevron popup (which the tool bar uses), the
# timer, image lists and the tool bar host.  The timer needs no widgets.
tamso_add_library(tamso_controls_timer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/timer.cpp
  PUBLIC_LIBS Qt6::Core)
if(TAMSO_GUI)
  tamso_add_library(tamso_controls_popup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/subclass.cpp ${CMAKE_CURRENT_LIST_DIR}/chevron.cpp
    PUBLIC_LIBS Qt6::Widgets)
  tamso_add_library(tamso_controls_services
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_list.cpp ${CMAKE_CURRENT_LIST_DIR}/toolbar_host.cpp
    PUBLIC_LIBS tamso_controls_popup tamso_controls_timer tamso_bars tamso_thumbnails Qt6::Widgets)
endif()
