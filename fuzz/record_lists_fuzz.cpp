// Feeds arbitrary bytes to the favorites-list and search-list readers, and
// writes back whatever they accept (the writer must cope with any list the
// reader let through).
#include "catalog/favorites_list.h"
#include "catalog/search_list.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    tamso::FavoritesList list;
    if (tamso::ParseFavoritesList(bytes, list)) {
        tamso::SortFavoritesFolders(list);
        (void)tamso::FavoritesParents(list);
    }
    QStringList paths;
    (void)tamso::ParseSearchList(bytes, paths);
    return 0;
}
