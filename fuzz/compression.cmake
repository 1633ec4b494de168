tamso_add_fuzzer(compression LIBS tamso_catalog LABELS catalog)
