// The companion programs' About box: icon, title line, version and contact
// lines, and an OK button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tamso::companion {

// The contact values shown after "Author: ", "Homepage: " and "E-mail: ".
inline constexpr char kAboutAuthor[] = "The Tamsorin developers";
inline constexpr char kAboutHomepage[] = "https://tamsorin.invalid/";
inline constexpr char kAboutEmail[] = "tamsorin@tamsorin.invalid";

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // titleLine: the program's title; version "major.minor.revision".  The
    // box is as large as its texts need at the running font.
    frmAbout(QWidget *owner, const QString &titleLine, const QString &version);

    // The label's text: title, "Version x.y.z", an empty line, contacts.
    static QString AboutText(const QString &titleLine, const QString &version);

    QLabel *Image1;
    QLabel *Label1;
    QPushButton *btnOK;
};

} // namespace tamso::companion
