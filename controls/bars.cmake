# The bars of the program's windows.  tamso_bar_helpers holds their
# arithmetic (captions, mnemonics, colours, placement, tiling) and builds
# without the GUI; tamso_bars holds the tool bar, menu bar and rebar and the
# tool bar pictures.
tamso_add_library(tamso_bar_helpers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bar_helpers.cpp
  PUBLIC_LIBS Qt6::Gui)
if(TAMSO_GUI)
  tamso_add_library(tamso_bars
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/toolbar.cpp ${CMAKE_CURRENT_LIST_DIR}/rebar.cpp
            ${CMAKE_CURRENT_LIST_DIR}/toolbar_pictures.cpp
            ${CMAKE_CURRENT_LIST_DIR}/toolbar_customise.cpp ${CMAKE_CURRENT_LIST_DIR}/toolbar_from_menu.cpp
            ${CMAKE_CURRENT_LIST_DIR}/toolbar_painter.cpp ${CMAKE_CURRENT_LIST_DIR}/toolbar_standard_pictures.cpp
            ${CMAKE_CURRENT_LIST_DIR}/toolbar_wrap.cpp
    PUBLIC_LIBS tamso_bar_helpers tamso_controls_popup tamso_controls_base Qt6::Widgets)
  file(GLOB _toolbar_pictures ${CMAKE_SOURCE_DIR}/resources/toolbar/*/*.png)
  list(SORT _toolbar_pictures)
  qt_add_resources(tamso_bars "toolbar_pictures"
    PREFIX /toolbar
    BASE ${CMAKE_SOURCE_DIR}/resources/toolbar
    FILES ${_toolbar_pictures})
endif()
