// The print dialog and the printing of a catalog's text report.
//
// The dialog lists the installed printers with the program's current
// printer chosen (the system's default until the user picks another in
// this run) and the detail boxes it shares with the batch export.
// PrintTextReport puts the report on paper line by line in a fixed-pitch
// font; tests print it to a PDF file.
#pragma once

#include "browser/export/catalog_export.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QIODevice;
class QPrinter;
class QPushButton;

namespace tamso {

// The program's current printer: the system's default printer until
// SetCurrentPrinter names another; "" when there is none.
QString CurrentPrinter();
void SetCurrentPrinter(const QString &name);
// Forgets the printer picked in this run (the next CurrentPrinter is the
// system's default again).
void ResetCurrentPrinter();

class frmPrint : public QDialog {
    Q_OBJECT
public:
    // printers: the device names of the installed printers, in the
    // system's order.
    frmPrint(const QString &settingsPath, const QStringList &printers, QWidget *owner);

    // Takes the printer named in the list as the current printer (when it
    // is installed) and closes with OK.
    void cmdOK_Click();
    ExportDetailFlags Flags() const;

    void done(int result) override;

    std::function<void()> help;

    QComboBox *cmbPrinter;
    std::array<QCheckBox *, kExportDetailCount> chkDetails{};
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

private:
    QString m_settingsPath;
    QStringList m_printers;
    bool m_saved = false;
};

struct PrintCallbacks {
    // Asked before each line: true ends the printing (what was printed is
    // sent).
    std::function<bool()> stopRequested;
    // The number of the page the next line goes on, whenever it changes.
    std::function<void(int page)> pageStarted;
};

// Prints the lines of text (UTF-8, CR LF or LF line ends) on printer from
// the top left of the printable area, Courier New 8 pt (or the nearest
// fixed-pitch font), a new page whenever a line does not fit below the
// last, lines wider than the page cut at its edge.  False with the reason
// when the printer refused.
bool PrintTextReport(QPrinter &printer, QIODevice &text, const PrintCallbacks &callbacks, QString *error);

} // namespace tamso
