// Feeds arbitrary bytes to the search as the expanded body of a catalog, with
// a few kinds of query: the walk must stay inside the bytes and add rows only
// for a body it could read to the end.  The same bytes, as a zlib stream
// expanded a window at a time (one of a few dozen bytes, and the usual one),
// must give exactly the same rows.
#include "catalog/compression.h"
#include "catalog/search_engine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QByteArray stream = body;
    const bool packed = tamso::CompressBytes(stream, 1) == tamso::kZOk;
    tamso::CatalogHeader header;
    for (const char *text : {"a", "h?l*", "\"a b\" or c", "x"}) {
        tamso::SearchRequest request;
        request.searchText = QString::fromLatin1(text);
        request.size.kind = text[0] == 'x' ? tamso::kFilterAtLeast : tamso::kFilterAny;
        std::vector<tamso::SearchResultRow> rows;
        const bool whole = tamso::SearchCatalogBody(body, header, QStringLiteral("/f.tmc"), request, rows, nullptr);
        if (!packed)
            continue;
        for (const std::size_t window : {std::size_t(64), std::size_t(0)}) {
            tamso::CatalogSearch search(request);
            if (window > 0)
                search.SetBodyWindow(window);
            std::vector<tamso::SearchResultRow> streamed;
            if (search.SearchStream(stream, body.size(), header, QStringLiteral("/f.tmc"), streamed, nullptr) != whole
                || streamed.size() != rows.size())
                std::abort();
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (streamed[i].entryPath() != rows[i].entryPath() || streamed[i].comment() != rows[i].comment())
                    std::abort();
        }
    }
    return 0;
}
