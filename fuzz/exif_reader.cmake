tamso_add_fuzzer(exif_reader LIBS tamso_readers LABELS readers)
