// Feeds arbitrary bytes to the search as the expanded body of a catalog, with
// a few kinds of query: the walk must stay inside the bytes and add rows only
// for a body it could read to the end.
#include "catalog/search_engine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    tamso::CatalogHeader header;
    for (const char *text : {"a", "h?l*", "\"a b\" or c", "x"}) {
        tamso::SearchRequest request;
        request.searchText = QString::fromLatin1(text);
        request.size.kind = text[0] == 'x' ? tamso::kFilterAtLeast : tamso::kFilterAny;
        std::vector<tamso::SearchResultRow> rows;
        tamso::SearchCatalogBody(body, header, QStringLiteral("/f.tmc"), request, rows, nullptr);
    }
    return 0;
}
