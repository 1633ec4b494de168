# Volume labels, UUIDs and serials are probed with libblkid.
pkg_check_modules(BLKID REQUIRED IMPORTED_TARGET blkid)
target_link_libraries(tamso_platform PUBLIC PkgConfig::BLKID)
