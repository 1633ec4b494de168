tamso_add_fuzzer(mount_table LIBS tamso_platform LABELS volumes)
