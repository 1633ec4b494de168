/*
 * Runs the program icon reader against small PE files that BuildProgram makes in memory. The size
 * test takes the .ico bytes from PeIconToIco through IconOf and turns them back into a picture
 * with Decode, while the file test calls ReadProgramIcon on a program saved to disk. The damage
 * test starts from one good program and spoils it in copies, expecting an empty result.
 */
#include "scan/thumbnails/pe_icons.h"

#include "program_builder.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamso {
namespace {

using test::BuildProgram;
using test::Solid;

QImage Decode(const QByteArray &ico)
{
    // QBuffer takes a pointer to a byte array it may change, so the const argument is copied
    // first.
    QByteArray copy = ico;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "ico").read();
}

QByteArray IconOf(const QByteArray &program, int size)
{
    return PeIconToIco(program.constData(), std::size_t(program.size()), size);
}

TEST(PeIcons, PicksTheImageNearestTheWantedSize)
{
    // Each size has its own colour, so the centre pixel tells which stored picture was chosen and
    // not just how large the result is.
    const QByteArray program =
        BuildProgram({Solid(16, qRgb(255, 0, 0)), Solid(32, qRgb(0, 255, 0)), Solid(48, qRgb(0, 0, 255))}).bytes;
    struct Row {
        int wanted;
        int size;
        QRgb colour;
    };
    // 30 is 2 away from 32 and 14 away from 16, so 32 wins; 64 is above every stored size and
    // falls back to 48.
    for (const Row &row : {Row{16, 16, qRgb(255, 0, 0)}, Row{32, 32, qRgb(0, 255, 0)}, Row{30, 32, qRgb(0, 255, 0)},
                           Row{64, 48, qRgb(0, 0, 255)}}) {
        SCOPED_TRACE(row.wanted);
        const QImage icon = Decode(IconOf(program, row.wanted));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.width(), row.size);
        EXPECT_EQ(icon.pixel(row.size / 2, row.size / 2) & 0xFFFFFF, row.colour & 0xFFFFFF);
    }
}

TEST(PeIcons, ReadsTheIconOfAProgramFile)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("setup.exe"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BuildProgram({Solid(32, qRgb(10, 200, 30))}).bytes);
    // Closing flushes the written bytes, so ReadProgramIcon finds the whole program on disk.
    file.close();
    const QImage icon = ReadProgramIcon(file.fileName(), 32);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.pixel(5, 5) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
    EXPECT_TRUE(ReadProgramIcon(dir.filePath("missing.exe"), 32).isNull());
}

TEST(PeIcons, DamagedProgramsGiveNoIconAndNeverReadOutside)
{
    const test::ProgramLayout good = BuildProgram({Solid(32, qRgb(0, 255, 0))});
    // Works on a copy, so each row carries a single fault and the good program stays intact for
    // the checks at the end.
    auto patched = [&](qsizetype at, uint32_t value) {
        QByteArray b = good.bytes;
        test::Put32(b, at, value);
        return b;
    };
    struct Row {
        const char *name;
        QByteArray bytes;
    };
    // The offsets follow BuildProgram: the optional header starts at 0x58, its resource entry is
    // 96 + 16 bytes in, and the section header follows at 0x58 + 0xE0 with the raw data offset at
    // 20. The section starts at 0x200, so a cut at 0x210 leaves 16 bytes of the resource tree.
    const Row rows[] = {
        {"empty", QByteArray()},
        {"not MZ", QByteArray("ZM") + good.bytes.mid(2)},
        {"PE offset past the end", patched(0x3C, 0x7FFFFFF0)},
        {"no resource directory", patched(0x58 + 96 + 16, 0)},
        {"section raw data past the end", patched(0x58 + 0xE0 + 20, 0x7FFFFF00)},
        {"group count far beyond its data", [&] {
             QByteArray b = good.bytes;
             test::Put16(b, good.groupAt + 4, 0xFFFF);
             return b;
         }()},
        {"group names a missing icon", [&] {
             QByteArray b = good.bytes;
             // The group has a 6-byte header, and the picture id sits 12 bytes into the line after
             // it. The program holds id 1, so 77 matches nothing.
             test::Put16(b, good.groupAt + 6 + 12, 77);
             return b;
         }()},
        {"cut in the headers", good.bytes.left(0x100)},
        {"cut in the resource tree", good.bytes.left(0x210)},
        {"cut in the icon data", good.bytes.left(good.bytes.size() - 10)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(IconOf(row.bytes, 32).isEmpty());
    }
    // Every shorter prefix of a good program is refused cleanly.
    for (qsizetype n = 0; n < good.bytes.size(); n += 7)
        EXPECT_TRUE(IconOf(good.bytes.left(n), 32).isEmpty()) << n;
    // The unspoiled program must still give an icon, or a reader that refuses everything would
    // pass all the checks above.
    EXPECT_FALSE(IconOf(good.bytes, 32).isEmpty());
}

} // namespace
} // namespace tamso
