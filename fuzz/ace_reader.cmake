tamso_add_fuzzer(ace_reader LIBS tamso_archives LABELS archives)
