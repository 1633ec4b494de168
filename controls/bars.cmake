# The bars of the program's windows.  tamso_bar_helpers holds their
# arithmetic (captions, mnemonics, colours, placement, tiling) and builds
# without the GUI; tamso_bars holds the tool bar, menu bar and rebar.
tamso_add_library(tamso_bar_helpers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bar_helpers.cpp
  PUBLIC_LIBS Qt6::Gui)
if(TAMSO_GUI)
  tamso_add_library(tamso_bars
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/toolbar.cpp ${CMAKE_CURRENT_LIST_DIR}/rebar.cpp
    PUBLIC_LIBS tamso_bar_helpers Qt6::Widgets)
endif()
