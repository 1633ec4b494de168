# The freedesktop trash through GIO's g_file_trash.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(tamso_platform PRIVATE PkgConfig::GIO)
