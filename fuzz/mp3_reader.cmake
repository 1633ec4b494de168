tamso_add_fuzzer(mp3_reader LIBS tamso_readers LABELS readers)
