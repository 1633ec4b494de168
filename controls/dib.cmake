# Off-screen pictures (cDib, pcMemDC) and the bitmap-file probe.  Qt Gui
# only: the scanner and the thumbnail maker use them without windows.
tamso_add_library(tamso_controls_dib
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dib.cpp
  PUBLIC_LIBS tamso_common tamso_bar_helpers Qt6::Gui)
