tamso_add_fuzzer(search_walk LIBS tamso_catalog LABELS search)
