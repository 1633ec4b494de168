// The password prompts of the main program and the next-volume prompt:
//
// - frmPassNew "Set Password": the password of a catalog being made;
// - frmPassChange "Change Password": the open catalog's password;
// - frmPassArc "Password Required": an archive's password;
// - frmVolume "Next Volume Required": where the next part of an archive is.
//
// A password is kept exactly as typed and compared exactly as typed, so
// what the user set is what opens the catalog; a password of blanks only is
// refused, never silently dropped.  The close box of every prompt is its
// Cancel.
#pragma once

#include "scan/archives/archive_front.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamso {

class FileDialogProvider;
class Prompts;
struct CatalogHeader;

inline constexpr char kEnterPasswordMessage[] = "Please enter the password.";
inline constexpr char kConfirmPasswordMessage[] = "Please confirm the password.";

class frmPassNew : public QDialog {
    Q_OBJECT
public:
    // entered: the password set earlier in the same new-catalog dialog.
    frmPassNew(Prompts &prompts, const QString &entered, QWidget *owner);
    void cmdOK_Click();
    // The password after OK; "" after Cancel or the close box.
    QString EnteredPassword() const { return m_entered; }

    QLineEdit *txtPass;
    QLineEdit *txtConfirm;
    QCheckBox *chkPass;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    Prompts &m_prompts;
    QString m_entered;
};

class frmPassChange : public QDialog {
    Q_OBJECT
public:
    // header: the open catalog's; key: the password cipher's.  onChanged
    // marks the catalog changed.
    frmPassChange(Prompts &prompts, CatalogHeader &header, const QByteArray &key,
                  std::function<void()> onChanged, QWidget *owner);
    void cmdOK_Click();

    QLabel *Label1;
    QLineEdit *txtOld;
    QLineEdit *txtNew;
    QLineEdit *txtConfirm;
    QCheckBox *chkMask;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    Prompts &m_prompts;
    CatalogHeader &m_header;
    QByteArray m_key;
    std::function<void()> m_changed;
};

class frmPassArc : public QDialog {
    Q_OBJECT
public:
    explicit frmPassArc(QWidget *owner);
    // The text as typed after OK; "" otherwise.
    QString ArchivePassword() const;

    QLabel *lblPassword;
    QLineEdit *txtPass;
    QCheckBox *chkMask;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};

class frmVolume : public QDialog {
    Q_OBJECT
public:
    // nextVolume: the path the archive asks for.  dialogs may be null (no
    // Browse).
    frmVolume(const QString &nextVolume, FileDialogProvider *dialogs, QWidget *owner);
    void cmdBrowse_Click();
    // The path box after OK; "" after Cancel or the close box.
    QString NextVolumePath() const;

    QLabel *Label1;
    QLineEdit *Text1;
    QPushButton *cmdBrowse;
    QLabel *Label2;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    FileDialogProvider *m_dialogs;
    QString m_folder;
};

// The archive readers' questions as this program's windows: the password
// and next-volume prompts, the replace question, yes/no and error boxes.
class QtArchivePrompts : public ArchivePrompts {
public:
    // run shows a modal dialog (QDialog::exec unless a test scripts it).
    QtArchivePrompts(Prompts &prompts, FileDialogProvider *dialogs, std::function<int(QDialog &)> run,
                     QWidget *owner);
    QString AskArchivePassword(const QString &archivePath, const QString &entry) override;
    QString AskNextVolume(const QString &expectedPath) override;
    ReplaceAnswer ConfirmReplace(const QString &message) override;
    bool AskYesNo(const QString &message) override;
    void ShowError(const QString &message) override;

private:
    Prompts &m_prompts;
    FileDialogProvider *m_dialogs;
    std::function<int(QDialog &)> m_run;
    QWidget *m_owner;
};

} // namespace tamso
