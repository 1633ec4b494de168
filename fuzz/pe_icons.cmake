tamso_add_fuzzer(pe_icons LIBS tamso_thumbnails LABELS thumbnails)
