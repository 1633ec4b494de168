// Fakes and helpers shared by the archive tests: a prompt fake with
// scripted answers, a recording view, tool runners that skip cleanly when a
// tool is missing, and a fixed time zone.
#pragma once

#include "scan/archives/archive_front.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tamso::testing {

class FakePrompts : public ArchivePrompts {
public:
    QString AskArchivePassword(const QString &, const QString &entry) override
    {
        passwordAsked << entry;
        return passwords.empty() ? QString() : Pop(passwords);
    }
    QString AskNextVolume(const QString &expected) override
    {
        volumesAsked << expected;
        return volumes.empty() ? QString() : Pop(volumes);
    }
    ReplaceAnswer ConfirmReplace(const QString &message) override
    {
        replaceAsked << message;
        if (replaceAnswers.empty())
            return ReplaceAnswer::No;
        const ReplaceAnswer a = replaceAnswers.front();
        replaceAnswers.pop_front();
        return a;
    }
    bool AskYesNo(const QString &message) override
    {
        questions << message;
        return yes;
    }
    void ShowError(const QString &message) override { errors << message; }
    void SetStatus(const QString &text) override { status << text; }
    bool StopRequested() override { return stop; }

    std::deque<QString> passwords, volumes;
    std::deque<ReplaceAnswer> replaceAnswers;
    bool yes = true;
    bool stop = false;
    QStringList passwordAsked, volumesAsked, replaceAsked, questions, errors, status;

private:
    static QString Pop(std::deque<QString> &q)
    {
        QString v = q.front();
        q.pop_front();
        return v;
    }
};

// Records the archive view's calls.
class RecordingView : public ArchiveEntrySink {
public:
    bool IntoCatalog() const override { return false; }
    void BeginArchiveView() override { ++begun; }
    void AddArchiveEntry(const QString &path, int64_t size, double date) override
    {
        rows.push_back(ArchiveEntry{path, size, date});
    }
    void EndArchiveView(const QString &archivePath) override
    {
        ++ended;
        endedWith = archivePath;
    }
    int begun = 0, ended = 0;
    QString endedWith;
    std::vector<ArchiveEntry> rows;
};

// Runs a tool in a folder; false when the tool is missing or fails.
bool HaveTool(const QString &tool);
bool RunTool(const QString &folder, const QString &tool, const QStringList &args);

// Makes files below root from "path" -> content pairs.
void MakeTree(const QString &root, const std::vector<std::pair<QString, QByteArray>> &files);

// Sets TZ=UTC once, so DOS fields and Unix times agree in every test.
void UseUtc();

// OLE date of a calendar time.
double Ole(int year, int month, int day, int hour, int minute, int second);

// Every file below root, relative, sorted, "/" between folders.
QStringList FilesBelow(const QString &root);

} // namespace tamso::testing

#define SKIP_WITHOUT(tool)                                           \
    do {                                                             \
        if (!tamso::testing::HaveTool(tool))                         \
            GTEST_SKIP() << "needs the program " << qPrintable(tool);            \
    } while (0)
