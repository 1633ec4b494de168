tamso_add_fuzzer(cregini LIBS tamso_common LABELS common)
