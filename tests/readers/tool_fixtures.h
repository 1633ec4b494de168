// Fixtures made at test time by the Debian tools listed in
// tools/deps/readers.txt.  A test whose tool is missing skips.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tamso::test {

inline bool HaveTool(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Runs a tool; on failure records the tool's error output in the test.
inline bool RunTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString() << ": "
                      << process.readAll().toStdString();
        return false;
    }
    return true;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tamso::test

#define TAMSO_REQUIRE_TOOL(program)                                                                                    \
    do {                                                                                                               \
        if (!tamso::test::HaveTool(QStringLiteral(program)))                                                           \
            GTEST_SKIP() << program " is not installed";                                                               \
    } while (0)
