tamso_add_fuzzer(catalog_file LIBS tamso_catalog LABELS catalog)
