/*
 * Lets the user pick a printer and the report details, and draws a text report on a printer page
 * by page. The picked printer is kept in a file-level variable for the rest of the run, so the
 * next dialog starts from it. Accepting the dialog records the choices but prints nothing;
 * PrintTextReport works on the printer and text handed to it and reads neither the dialog nor that
 * variable.
 */
#include "browser/export/frmprint.h"

#include "browser/dialogs/dialog_parts.h"
#include "browser/export/export_jobs.h"
#include "browser/export/frmexport.h"
#include "controls/header_band.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIODevice>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace tamso {

namespace {

// Unset means the system has not been asked yet; an empty string is a real answer and is not asked
// for again.
std::optional<QString> g_currentPrinter;

} // namespace

// The system default is read at the first call and kept, so a later change of it goes unnoticed
// until ResetCurrentPrinter.
QString CurrentPrinter()
{
    if (!g_currentPrinter)
        g_currentPrinter = QPrinterInfo::defaultPrinterName();
    return *g_currentPrinter;
}

void SetCurrentPrinter(const QString &name)
{
    g_currentPrinter = name;
}

void ResetCurrentPrinter()
{
    g_currentPrinter.reset();
}

frmPrint::frmPrint(const QString &settingsPath, const QStringList &printers, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_settingsPath(settingsPath), m_printers(printers)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    cmbPrinter = new QComboBox(this);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    cmbPrinter->setMinimumWidth(TwipsToPixels(3585));
    cmbPrinter->addItems(printers);
    // The current printer is chosen; of equal names the last one.
    const int current = int(printers.lastIndexOf(CurrentPrinter()));
    // An unlisted printer gives -1, which clears the choice that addItems made. With A, B, A and A
    // current, index 2 is chosen.
    cmbPrinter->setCurrentIndex(current);
    const auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(TwipsToPixels(1140));
        // Keeps OK the default button even when another button has the focus.
        b->setAutoDefault(false);
        return b;
    };
    cmdOK = button("cmdOK", "OK");
    cmdOK->setDefault(true);
    cmdCancel = button("cmdCancel", "Cancel");
    cmdHelp = button("cmdHelp", "Help");
    auto *details = new QGridLayout;
    // Loaded under the same keys that done() saves to.
    chkDetails = MakeDetailBoxes(this, details, LoadExportDetails(m_settingsPath, DetailKeys::BatchAndPrint));

    auto *printerLabel = new QLabel(QStringLiteral("Printer:"), this);
    printerLabel->setObjectName(QStringLiteral("Label3"));
    auto *detailsLabel = new QLabel(QStringLiteral("Details:"), this);
    detailsLabel->setObjectName(QStringLiteral("Label4"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    auto *body = new QGridLayout;
    body->setContentsMargins(TwipsToPixels(210), TwipsToPixels(195), TwipsToPixels(210), TwipsToPixels(210));
    body->setHorizontalSpacing(TwipsToPixels(195));
    body->addWidget(printerLabel, 0, 0);
    body->addWidget(cmbPrinter, 1, 0);
    body->setRowMinimumHeight(2, TwipsToPixels(120));
    body->addWidget(detailsLabel, 3, 0);
    body->addLayout(details, 4, 0);
    body->addLayout(buttons, 3, 1, 2, 1);
    const HeaderBand header = MakeHeaderBand(QStringLiteral("Print Catalog"), QStringLiteral("Print the opened catalog."),
                                             ProgramPicture(TwipsToPixels(240) * 2), 9);
    header.band->setObjectName(QStringLiteral("cHeader1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header.band);
    layout->addLayout(body, 1);
    // Comes after the layouts are filled, since the size is taken from the contents.
    FixSizeToContents(this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // help is a public member that can be set after construction, so it is tested at the click.
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (help)
            help();
    });
}

void frmPrint::cmdOK_Click()
{
    const QString chosen = cmbPrinter->currentText();
    // With nothing chosen the text is empty; unless the list holds such a name, the current
    // printer stays as it was.
    if (m_printers.contains(chosen))
        SetCurrentPrinter(chosen);
    accept();
}

ExportDetailFlags frmPrint::Flags() const
{
    return DetailFlagsOf(chkDetails);
}

// OK and Cancel both end here, so the details are kept even after Cancel. m_saved limits the
// saving to once per dialog object.
void frmPrint::done(int result)
{
    if (!m_saved) {
        m_saved = true;
        SaveExportDetails(m_settingsPath, DetailKeys::BatchAndPrint, Flags());
    }
    QDialog::done(result);
}

// Beginning the painter opens the document with its first page, so empty text still succeeds but
// reports no page.
bool PrintTextReport(QPrinter &printer, QIODevice &text, const PrintCallbacks &callbacks, QString *error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer could not start the document");
        return false;
    }
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(8);
    painter.setFont(font);
    // Measured for the printer, not the screen: at 600 dpi, 8 pt is about 67 dots, and screen
    // metrics would make the lines overlap.
    const QFontMetrics metrics(painter.font(), &printer);
    const int lineHeight = metrics.lineSpacing();
    const QRect page = painter.viewport();
    painter.setClipRect(QRect(0, 0, page.width(), page.height()));
    int y = 0;
    int pageNumber = 0;
    while (!text.atEnd()) {
        // Leaves the loop but still reaches painter.end(), which completes the document with the
        // lines drawn so far.
        if (callbacks.stopRequested && callbacks.stopRequested())
            break;
        QByteArray line = text.readLine();
        // Strips both characters of a CR LF end, in either order, so neither is drawn.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // 0 means no line has been placed yet. The first page is already open, so it is announced
        // without newPage().
        if (pageNumber == 0) {
            pageNumber = 1;
            if (callbacks.pageStarted)
                callbacks.pageStarted(pageNumber);
        } else if (y + lineHeight > page.height()) {
            // Reached when the line's bottom would pass the page's: with a height of 1050 and
            // lines of 100, ten fit, and the eleventh would end at 1100. A line ending exactly at
            // the edge still fits.
            if (!printer.newPage()) {
                if (error)
                    *error = QStringLiteral("The printer could not start a new page");
                // Drops the print job instead of completing it, unlike a requested stop.
                printer.abort();
                return false;
            }
            y = 0;
            ++pageNumber;
            if (callbacks.pageStarted)
                callbacks.pageStarted(pageNumber);
        }
        // drawText takes the baseline, so the ascent is added to the line's top. An empty line
        // draws nothing but still takes up its height.
        if (!line.isEmpty())
            painter.drawText(0, y + metrics.ascent(), QString::fromUtf8(line));
        y += lineHeight;
    }
    // Finishing can fail too, so success is reported only after this.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("The printer could not finish the document");
        return false;
    }
    return true;
}

} // namespace tamso
