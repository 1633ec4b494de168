// The scan's thumbnail path as a command-line tool, so that
// compare_thumbnails.sh can time it against vipsthumbnail on the same
// photos: every picture given becomes a 96-pixel JPEG appended to one
// thumbnail data file in the output folder, as during a scan.
//
//   thumbnail_tool <output folder> <picture>...
#include "catalog/open_catalog.h"
#include "common/system_info.h"
#include "scan/thumbnails/thumbnail_maker.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: thumbnail_tool <output folder> <picture>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    tamso::OpenCatalogState state;
    state.record.folders[0].files.resize(static_cast<std::size_t>(argc - 2));
    tamso::ThumbnailMaker maker(state, tamso::ThumbnailSettings{}, nullptr);
    maker.SetTempFileSource([&](tamso::MessageSink *) { return tamso::CreateTempFileIn(folder); });
    int stored = 0;
    for (int i = 2; i < argc; ++i) {
        state.currentFileIndex = i - 2;
        stored += maker.MakeThumbnail(QString::fromLocal8Bit(argv[i]), true) ? 1 : 0;
    }
    tamso::CloseThumbnailData(state);
    if (stored != argc - 2) {
        std::fprintf(stderr, "%d of %d pictures got no thumbnail\n", argc - 2 - stored, argc - 2);
        return 1;
    }
    return 0;
}
