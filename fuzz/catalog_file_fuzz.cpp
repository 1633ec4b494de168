// Feeds arbitrary bytes to the catalog reader: as a whole catalog file
// (format check, then a full read with thumbnails) and as a bare serialised
// record, so the record parser is reached without a valid zlib stream too.
#include "catalog/catalog_file.h"
#include "catalog/password_cipher.h"
#include "common/services.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

class NoPrompts : public tamso::Prompts {
public:
    void ShowMessage(tamso::MessageKind, const QString &, const QString &) override {}
    tamso::Answer AskYesNo(tamso::MessageKind, const QString &, const QString &, tamso::Answer) override { return tamso::Answer::No; }
    tamso::Answer AskYesNoCancel(tamso::MessageKind, const QString &, const QString &, tamso::Answer) override { return tamso::Answer::Cancel; }
    // One wrong guess, then Cancel: the prompt loop must end.
    QString AskCatalogPassword(const QString &) override { return m_asked++ % 2 ? QString() : QStringLiteral("x"); }
    std::optional<QString> InputText(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    int ConfirmDialog(const QString &) override { return 3; }

private:
    int m_asked = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.tmc"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    NoPrompts prompts;
    tamso::CheckCatalogFile(path, true, false, prompts, tamso::kDefaultCipherKey);
    tamso::CatalogRecord record;
    QString thumbnails;
    if (tamso::ReadCatalogFile(path, record, thumbnails, false))
        QFile::remove(thumbnails);

    tamso::CatalogRecord bare;
    tamso::ParseCatalogRecord(bytes, 64, bare);
    return 0;
}
