tamso_add_fuzzer(record_lists LIBS tamso_catalog LABELS search)
