tamso_add_fuzzer(archive_front LIBS tamso_archives LABELS archives)
