// Runs the duplicate search by content (or by name with --name) over the
// folders given, the way the window does but without it, and prints the
// number of groups and files found.  The side-by-side comparison script
// times this against other duplicate finders.
#include "dupe/dupe_search.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    // No application object: the search needs none, and the window's
    // start-up is not what is timed.
    QStringList folders;
    for (int i = 1; i < argc; ++i)
        folders << QFile::decodeName(argv[i]);
    tamso::dupe::SearchOptions options;
    if (folders.value(0) == QLatin1String("--name")) {
        options.mode = tamso::dupe::SearchMode::ByName;
        folders.removeFirst();
    }
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: dupe_find [--name] folder...\n");
        return 2;
    }
    tamso::dupe::DuplicateSearch search(options);
    QElapsedTimer timer;
    timer.start();
    search.Run(folders);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    size_t files = 0;
    for (const auto &group : search.Groups())
        files += group.size();
    std::printf("%zu groups, %zu files, %d scanned, %zu unreadable, search %.1f ms\n", search.Groups().size(), files,
                search.FoundFileCount(), search.Unreadable().size(), ms);
    return 0;
}
