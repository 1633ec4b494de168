// Runs a join batch file the way the Windows command interpreter would, for
// the few commands our batch files use, on real files in its folder.  Lines
// it does not know fail the test, so the batch cannot quietly grow commands
// these tests do not look at.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tamso::splitter::testing {

struct CopyCommand {
    QStringList sources;
    QString target;
};

// Reads one quoted argument at text[pos] (undoing the "%%" escape), or
// returns false.
inline bool ReadQuoted(const QByteArray &text, qsizetype &pos, QString &out)
{
    if (pos >= text.size() || text[pos] != '"')
        return false;
    const qsizetype end = text.indexOf('"', pos + 1);
    if (end < 0)
        return false;
    QByteArray arg = text.mid(pos + 1, end - pos - 1);
    arg.replace("%%", "%");
    out = QString::fromUtf8(arg);
    pos = end + 1;
    return true;
}

// copy /b "a"+"b"+... "target"
inline bool ParseCopy(const QByteArray &line, CopyCommand &command)
{
    static const QByteArray prefix = "copy /b ";
    if (!line.startsWith(prefix))
        return false;
    qsizetype pos = prefix.size();
    QString arg;
    if (!ReadQuoted(line, pos, arg))
        return false;
    command.sources = {arg};
    while (pos < line.size() && line[pos] == '+') {
        ++pos;
        if (!ReadQuoted(line, pos, arg))
            return false;
        command.sources.append(arg);
    }
    if (pos >= line.size() || line[pos] != ' ')
        return false;
    ++pos;
    if (!ReadQuoted(line, pos, command.target))
        return false;
    return pos == line.size();
}

inline QList<QByteArray> BatchLines(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "last line not ended";
    lines.removeLast();
    for (QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
        line.chop(1);
    }
    return lines;
}

// The parts in the order the copy lines join them, checking that the first
// copy creates the target and every later one appends to it.
inline QStringList JoinOrder(const QByteArray &batchText, QString *target = nullptr)
{
    QStringList order;
    bool first = true;
    for (const QByteArray &line : BatchLines(batchText)) {
        CopyCommand command;
        if (!ParseCopy(line, command))
            continue;
        if (first) {
            if (target)
                *target = command.target;
            EXPECT_NE(command.sources.first(), command.target);
        } else {
            EXPECT_EQ(command.sources.first(), command.target) << "a later copy must append";
            command.sources.removeFirst();
        }
        first = false;
        order += command.sources;
    }
    return order;
}

// Runs the batch at batchPath in its folder.  Returns false when a line is
// not understood.
inline bool RunBatch(const QString &batchPath)
{
    QFile batch(batchPath);
    if (!batch.open(QIODevice::ReadOnly))
        return false;
    const QDir folder = QFileInfo(batchPath).absoluteDir();
    const QList<QByteArray> lines = BatchLines(batch.readAll());
    batch.close();
    for (const QByteArray &line : lines) {
        if (line == "@echo off" || line == "echo:" || line == "echo Assembling files ..." ||
            line == "chcp 65001 >nul")
            continue;
        CopyCommand command;
        if (ParseCopy(line, command)) {
            QByteArray bytes;
            for (const QString &source : command.sources) {
                QFile part(folder.filePath(source));
                // copy reports a missing source and goes on with the others.
                if (part.open(QIODevice::ReadOnly))
                    bytes += part.readAll();
            }
            QFile out(folder.filePath(command.target));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
                return false;
            continue;
        }
        static const QByteArray guardHead = "for %%F in (";
        if (line.startsWith(guardHead)) {
            qsizetype pos = guardHead.size();
            QString name;
            if (!ReadQuoted(line, pos, name))
                return false;
            const QByteArray middle = ") do if not \"%%~zF\"==\"";
            if (line.mid(pos, middle.size()) != middle || !line.endsWith("\" exit /b 1"))
                return false;
            pos += middle.size();
            const QByteArray size = line.mid(pos, line.size() - pos - 11);
            const QFileInfo joined(folder.filePath(name));
            if (!joined.exists() || QByteArray::number(joined.size()) != size)
                return true;  // exit /b 1
            continue;
        }
        if (line.startsWith("del ")) {
            qsizetype pos = 4;
            QString name;
            if (!ReadQuoted(line, pos, name) || pos != line.size())
                return false;
            QFile::remove(folder.filePath(name));
            continue;
        }
        ADD_FAILURE() << "unknown batch line: " << line.constData();
        return false;
    }
    return true;
}

} // namespace tamso::splitter::testing
