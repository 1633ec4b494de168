// Splits one file from the command line with the splitter's engine, for
// timing against other tools: split_tool <file> <part bytes> <destination>
#include "splitter/split_file.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Lets a split run without anyone at the keyboard: ConfirmSplit agrees to whatever is asked,
// StopRequested stays false, and the empty progress methods add no display work to the time
// measured. Warnings and failures go to stderr, which leaves stdout free.
class QuietHost : public tamso::splitter::SplitHost {
public:
    void ShowWarning(const QString &text) override { Print(text); }
    bool ConfirmSplit(const QString &) override { return true; }
    void ShowFailure(const QString &text) override { Print(text); }
    void SetBusy(bool) override {}
    void SetProgressMaximum(qint64) override {}
    void ReportProgress(qint64) override {}
    bool StopRequested() const override { return false; }

private:
    static void Print(const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name is args[0], so three real arguments make a size of 4.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: split_tool <file> <part bytes> <destination>\n");
        return 2;
    }
    QuietHost host;
    QString destination = args[3];
    // Exit code 1 means SplitFile returned false; 2 is kept for a wrong command line.
    return tamso::splitter::SplitFile(args[1], args[2].toLongLong(), destination, false, host) ? 0 : 1;
}
