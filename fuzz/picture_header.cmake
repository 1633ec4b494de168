tamso_add_fuzzer(picture_header LIBS tamso_readers LABELS readers)
