// Handing files to the user's desktop: open with the default program, choose
// a program, show a folder or an item in the file manager, show properties,
// start a program, open a web or mail link.
//
// Programs are always started with an argument list, never through a shell
// line, so a file name with quotes, "$" or a newline stays one argument.
// Everything goes through the Desktop interface: the programs use the system
// one, tests install a RecordingDesktop so that no test ever starts a
// program.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tamso {

enum class OpenResult {
    Opened,
    NoAssociation, // no program is registered for the file's type
    Failed
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // The file or folder with its default program.
    virtual OpenResult Open(const QString &path) = 0;
    // The desktop's chooser of programs for the file.
    virtual bool OpenWith(const QString &path) = 0;
    // The file in the user's text editor (the default program for plain text).
    virtual bool OpenInTextEditor(const QString &path) = 0;
    // A file-manager window on the folder; false when no file manager
    // answers and no program takes folders.
    virtual bool ShowFolder(const QString &folder) = 0;
    // The file manager's properties of the item; false when none answers.
    virtual bool ShowProperties(const QString &path) = 0;
    // Starts the program with the arguments, each one argument whatever it
    // holds (in folder when given); false when it could not be started.
    virtual bool StartProgram(const QString &program, const QStringList &arguments,
                              const QString &folder = QString()) = 0;
    // Opens a link with a scheme (https, mailto, ...) in the user's browser
    // or mail program; false for a text that is no such link.
    virtual bool OpenUrl(const QString &url) = 0;
};

// The desktop the programs use; the system one unless a test replaced it.
Desktop &CurrentDesktop();
// Installs a replacement (not owned); nullptr brings back the system one.
void SetDesktop(Desktop *desktop);

// Records every request as "<Request> <path>" and starts nothing.  Program
// starts are also kept whole in `starts`, with their argument lists.
class RecordingDesktop : public Desktop {
public:
    OpenResult Open(const QString &path) override
    {
        calls << QStringLiteral("Open ") + path;
        return openResult;
    }
    bool OpenWith(const QString &path) override { return Record(QStringLiteral("OpenWith "), path); }
    bool OpenInTextEditor(const QString &path) override { return Record(QStringLiteral("OpenInTextEditor "), path); }
    bool ShowFolder(const QString &folder) override { return Record(QStringLiteral("ShowFolder "), folder); }
    bool ShowProperties(const QString &path) override { return Record(QStringLiteral("ShowProperties "), path); }
    bool StartProgram(const QString &program, const QStringList &arguments, const QString &folder) override
    {
        starts.push_back({program, arguments, folder});
        return Record(QStringLiteral("StartProgram "), program);
    }
    bool OpenUrl(const QString &url) override { return Record(QStringLiteral("OpenUrl "), url); }

    struct Start {
        QString program;
        QStringList arguments;
        QString folder;
    };

    QStringList calls;
    QList<Start> starts;
    OpenResult openResult = OpenResult::Opened;
    bool result = true;

private:
    bool Record(const QString &request, const QString &path)
    {
        calls << request + path;
        return result;
    }
};

// Splits the Exec value of a desktop entry into an argument list with the
// file put in place of its field code (%f, %F, %u or %U; appended when the
// line has none).  Other field codes are dropped; "%%" is a percent sign.
QStringList ExpandDesktopExec(const QString &exec, const QString &file);

} // namespace tamso
