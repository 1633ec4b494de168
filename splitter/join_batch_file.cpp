/*
 * Turns a split's name, part count and length into the commands that join the parts again, and
 * writes them to a file. JoinBatchFile has JoinBatchText build the whole text in memory first,
 * then hands it to WriteWholeFile. JoinBatchText does not check the name, so NameFitsJoinBatch
 * must have accepted it beforehand, as SplitFile makes sure before it asks for confirmation.
 */
#include "splitter/join_batch_file.h"

#include "platform/whole_file.h"
#include "splitter/part_names.h"

namespace tamso::splitter {

namespace {

// A name as a quoted batch argument.
QByteArray Quoted(const QString &name)
{
    QByteArray text = name.toUtf8();
    // Replacing bytes after the conversion is sound because no multi-byte UTF-8 sequence contains
    // "%"; 50%.avi becomes "50%%.avi".
    text.replace("%", "%%");
    return '"' + text + '"';
}

bool IsAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

} // namespace

bool NameFitsJoinBatch(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        switch (c.unicode()) {
        case u'"': case u'*': case u'?': case u'/': case u'\\':
        case u':': case u'<': case u'>': case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

QByteArray JoinBatchText(const QString &name, qint64 parts, qint64 joinedBytes,
                         bool deleteAfterJoin)
{
    static constexpr char kEol[] = "\r\n";
    QByteArray text;
    auto line = [&](const QByteArray &content) {
        text += content;
        text += kEol;
    };

    line("@echo off");
    if (!IsAscii(name))
        line("chcp 65001 >nul");
    line("echo:");
    line("echo Assembling files ...");
    line("echo:");

    const QByteArray joined = Quoted(name);
    const QByteArray target = ' ' + joined;
    QByteArray copy = "copy /b " + Quoted(PartPath(name, 1));
    for (qint64 k = 2; k <= parts; ++k) {
        const QByteArray source = '+' + Quoted(PartPath(name, k));
        // The target counts too, since it ends every copy line. For film.avi, parts 1 to 539 fill
        // the first line: with part 540 it would be 7984 + 15 + 11 = 8010 bytes.
        if (copy.size() + source.size() + target.size() > kLongestBatchLine) {
            line(copy + target);
            // Naming the joined file first makes copy append to it.
            copy = "copy /b " + joined;
        }
        copy += source;
    }
    line(copy + target);

    if (deleteAfterJoin) {
        // An absent joined file gives an empty size, which differs as well and ends the batch
        // before the first del.
        line("for %%F in (" + joined + ") do if not \"%%~zF\"==\"" +
             QByteArray::number(joinedBytes) + "\" exit /b 1");
        for (qint64 k = 1; k <= parts; ++k)
            line("del " + Quoted(PartPath(name, k)));
        // The batch removes itself last because the interpreter reads it line by line and could
        // not go on afterwards.
        line("del " + Quoted(BatchPath(name)));
    }
    return text;
}

QString JoinBatchFile(const QString &path, const QString &name, qint64 parts,
                      qint64 joinedBytes, bool deleteAfterJoin)
{
    // The batch sits among the parts on removable media; a half-written one
    // must never replace a good one.
    QString error;
    if (!WriteWholeFile(path, {JoinBatchText(name, parts, joinedBytes, deleteAfterJoin)}, &error))
        return error;
    return QString();
}

} // namespace tamso::splitter
