// The catalog properties dialog: where the catalog file lies, its size and
// date and the catalog's description (General), and the disc's details and
// totals from the header (Summary).
//
// For the open catalog the description can be edited: typing marks the
// catalog changed, Apply and OK store the text in the header (the file is
// written later by the save commands).  Shown for a catalog file of the
// favorites (ShowCatalogInfo) everything is read from the file's header and
// nothing can be changed.  Esc and the close box are Cancel.
#pragma once

#include "controls/tab_strip_pane.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace tamso {

class MainWindow;
struct CatalogHeader;
struct OpenCatalogState;

// The description as shown: up to its first NUL, trimmed when it holds none.
QString CleanDescription(const QString &text);
// A file's size as the dialog shows it: "1,000 bytes" up to 1000 bytes,
// above that whole kilobytes rounded half to even ("1 KB").
QString PropertiesSizeText(int64_t bytes);

class frmProperties : public QDialog {
    Q_OBJECT
public:
    // Filled from the open catalog (ShowOpenCatalogInfo); main hears of the
    // changed flag.
    frmProperties(OpenCatalogState &open, MainWindow &main, QWidget *owner);
    ~frmProperties() override;

    void ShowOpenCatalogInfo();
    // Fills both pages from the header stored in path and makes the
    // description read-only; false when the file is not a readable catalog
    // of the current format (nothing is shown then).
    bool ShowCatalogInfo(const QString &path);

    void cmdOK_Click();
    void cmdApply_Click();

    QTabWidget *Tab1;
    QWidget *picTab[2];
    QLabel *Label1[15] = {}; // captions, by their numbers (1-3, 5-14)
    QLabel *Label2[13] = {}; // values
    QLabel *Label3;
    QPlainTextEdit *txtDesc;
    QLabel *Image1;
    QPushButton *cmdOK;
    QPushButton *cmdClose;
    QPushButton *cmdApply;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowFileDetails(const QString &path);
    void ShowSummary(const CatalogHeader &header, const QString &rootPath, bool rootKnown);

    OpenCatalogState &m_open;
    MainWindow &m_main;
    cTabStripPane m_panes[2];
};

} // namespace tamso
