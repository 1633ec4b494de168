/*
 * Builds the options dialog page by page and moves values between its controls and the settings
 * object it was given. Every check box is made through Check, which files it in m_boxes under its
 * flag; ShowSettingsRecord walks that map to fill the boxes, and ApplySettings looks the flags up
 * through Box to read them back. The constructor therefore builds the four pages first and fills
 * them afterwards. The settings change only in ApplySettings, which OK runs before the dialog
 * closes, so edits on any page stay in the controls until then.
 */
#include "browser/dialogs/frmconfig.h"

#include "browser/dialogs/dialog_parts.h"
#include "common/file_dialogs.h"
#include "controls/header_band.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tamso {

namespace {

// The page owns the frame, but the frame still has no layout and no place on the page: the caller
// installs the one and adds the frame to the page's layout for the other.
QGroupBox *Frame(const char *name, const QString &caption, QWidget *page)
{
    auto *frame = new QGroupBox(caption, page);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

// Installs the layout on the page as it makes it. A widget takes only one layout, so each Build
// method calls this once and adds all its frames to the result.
QVBoxLayout *PageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210));
    layout->setSpacing(TwipsToPixels(90));
    return layout;
}

// Check boxes in columns of a frame: column c holds boxes[c].
void Columns(QGroupBox *frame, const QList<QList<QWidget *>> &columns)
{
    // The frame must not have a layout yet, since this grid becomes its only one. The rows of a
    // column are numbered by position in the inner list, so columns may differ in length.
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(TwipsToPixels(390));
    for (int c = 0; c < columns.size(); ++c)
        for (int r = 0; r < columns[c].size(); ++r)
            grid->addWidget(columns[c][r], r, c);
    // The last column takes the spare width, which keeps the columns before it packed to the left.
    // With two columns that is column 1, with one it is column 0; an empty list would ask for
    // column -1, so callers pass at least one column.
    grid->setColumnStretch(columns.size() - 1, 1);
    // The second column of every frame starts at the same place.
    if (columns.size() > 1)
        grid->setColumnMinimumWidth(0, TwipsToPixels(3045 - 210));
}

} // namespace

// The settings must outlive the dialog, which keeps a reference to them and writes through it on
// OK. The dialogs pointer may be null; the folder buttons then do nothing and the paths can still
// be typed.
frmConfig::frmConfig(AppSettings &settings, FileDialogProvider *dialogs, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_settings(settings), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Tamsorin"));

    // The band is made without a parent here and gets this dialog as its parent when it is added
    // to the dialog's layout below.
    const HeaderBand header =
        MakeHeaderBand(QStringLiteral("Configuration"),
                       QStringLiteral("Control most Tamsorin settings to meet your needs."),
                       ProgramPicture(TwipsToPixels(240) * 2), 9);
    header.band->setObjectName(QStringLiteral("cHeader1"));
    header.title->setObjectName(QStringLiteral("Label1"));
    header.subtitle->setObjectName(QStringLiteral("Label2"));
    header.picture->setObjectName(QStringLiteral("Image1"));

    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    const char *tabs[] = {"General", "Catalog", "Shell", "Paths"};
    for (int i = 0; i < 4; ++i) {
        // The page has no parent until addTab hands it to the tab widget, which owns it from then
        // on. The index i is also the tab's index, which ShowTabPane relies on.
        picTab[i] = new QWidget;
        picTab[i]->setObjectName(QStringLiteral("picTab_%1").arg(i));
        TabStrip1->addTab(picTab[i], QLatin1String(tabs[i]));
    }
    // These calls set the control pointers that the connections below and ShowSettingsRecord use,
    // so they have to come before both.
    BuildGeneral(picTab[0]);
    BuildCatalog(picTab[1]);
    BuildShell(picTab[2]);
    BuildPaths(picTab[3]);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp}) {
        b->setMinimumWidth(TwipsToPixels(1140));
        // A push button in a QDialog is auto-default unless told otherwise, and would take the
        // Enter key over from OK while it has the focus.
        if (b != cmdOK)
            b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The margins belong to this inner layout and not to the dialog's own one, so the header band
    // reaches the window's edges while the tabs and buttons stay inset.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(TwipsToPixels(105), TwipsToPixels(90), TwipsToPixels(105), TwipsToPixels(105));
    body->setSpacing(TwipsToPixels(90));
    body->addWidget(TabStrip1, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header.band);
    layout->addLayout(body, 1);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // Storing comes before accept, so a caller that returns from exec with Accepted finds the
        // settings already up to date.
        ApplySettings();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        // Tested at the click and not at construction, because the callback is a public member
        // that can only be set once the dialog exists.
        if (help)
            help();
    });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { BrowseFolder(txtOpen); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { BrowseFolder(txtSave); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { BrowseFolder(txtCopy); });

    ShowSettingsRecord();
    FixSizeToContents(this);
}

// Creates a box and registers it under its flag, which is what gets it filled by
// ShowSettingsRecord. One flag can have only one box: a second call with the same flag would
// replace the map entry and leave the first box on the page, neither filled nor stored.
QCheckBox *frmConfig::Check(SettingFlag flag, const char *name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    m_boxes[flag] = box;
    return box;
}

// Searches with find, since indexing the map would add a null entry for an unknown flag and
// ShowSettingsRecord would then dereference it.
QCheckBox *frmConfig::Box(SettingFlag flag) const
{
    const auto found = m_boxes.find(flag);
    return found == m_boxes.end() ? nullptr : found->second;
}

void frmConfig::BuildGeneral(QWidget *page)
{
    QVBoxLayout *layout = PageLayout(page);
    QGroupBox *general = Frame("Frame1_0", QStringLiteral("General"), page);
    // Each inner list is one column from top to bottom. The calls inside the braces run in the
    // order written, so the boxes are created, and reached with the Tab key, in that same order.
    Columns(general, {{Check(ShowSplash, "chkShowSplash", QStringLiteral("Show Splash Screen"), general),
                       Check(ShowTips, "chkShowTips", QStringLiteral("Show Tips"), general),
                       Check(OpenLast, "chkOpenLast", QStringLiteral("Open last loaded catalog"), general)}});
    QGroupBox *autoIndex = Frame("Frame1_1", QStringLiteral("Auto Index"), page);
    Columns(autoIndex,
            {{Check(AutoIndex, "chkAutoIndex", QStringLiteral("Auto index upon insertion of disc"), autoIndex),
              Check(LookFave, "chkLookFave", QStringLiteral("Look Favorites for the same disc"), autoIndex)}});
    QGroupBox *other = Frame("Frame1_2", QStringLiteral("Other"), page);
    Columns(other, {{Check(ShowNew, "chkShowNew", QStringLiteral("Show Create New Catalog Dialog"), other),
                     Check(ShowGrid, "chkShowGrid", QStringLiteral("Show grid in the listview"), other)}});
    for (QGroupBox *frame : {general, autoIndex, other})
        layout->addWidget(frame);
    layout->addStretch(1);
}

void frmConfig::BuildCatalog(QWidget *page)
{
    QVBoxLayout *layout = PageLayout(page);
    QGroupBox *index = Frame("Frame2_0", QStringLiteral("Index"), page);
    // Two inner lists make two columns, and the Tab key runs down the first before it enters the
    // second.
    Columns(index, {{Check(IndexZip, "chkIndexZip", QStringLiteral("Zip Archives "), index),
                     Check(Index7Zip, "chkIndex7Zip", QStringLiteral("7-Zip Archives "), index),
                     Check(IndexRar, "chkIndexRar", QStringLiteral("Rar Archives"), index)},
                    {Check(IndexAce, "chkIndexAce", QStringLiteral("Ace Archives "), index),
                     Check(IndexCab, "chkIndexCab", QStringLiteral("Cab Archives"), index),
                     Check(IndexHidden, "chkIndexHidden", QStringLiteral("Hidden Files and Folders"), index)}});
    QGroupBox *metadata = Frame("Frame2_1", QStringLiteral("Metadata"), page);
    Columns(metadata, {{Check(IndexMp3, "chkIndexMp3", QStringLiteral("MP3 Information"), metadata),
                        Check(IndexMusic, "chkIndexMusic", QStringLiteral("Other Music Information"), metadata)},
                       {Check(IndexPicture, "chkIndexPicture", QStringLiteral("Picture Information"), metadata),
                        Check(IndexVideo, "chkIndexVideo", QStringLiteral("Video Information"), metadata)}});
    QGroupBox *thumbnail = Frame("Frame2_2", QStringLiteral("Thumbnail"), page);
    auto *label4 = new QLabel(QStringLiteral("Thumbnail quality :"), thumbnail);
    label4->setObjectName(QStringLiteral("Label4"));
    cmbThumbQuality = new QComboBox(thumbnail);
    cmbThumbQuality->setObjectName(QStringLiteral("cmbThumbQuality"));
    // The position in this list is the value stored for ThumbQuality, from 0 for Poor to 4 for
    // Best, and ShowSettingsRecord falls back to 2. Inserting or reordering entries would change
    // the meaning of values already stored.
    cmbThumbQuality->addItems({QStringLiteral("Poor"), QStringLiteral("Average"), QStringLiteral("Good (default)"),
                               QStringLiteral("High"), QStringLiteral("Best")});
    // Label and combo box share one holder widget so that they can sit as a block beside the four
    // check boxes; the stretch under them keeps them together at the top.
    auto *quality = new QWidget(thumbnail);
    auto *qualityLayout = new QVBoxLayout(quality);
    qualityLayout->setContentsMargins(0, 0, 0, 0);
    qualityLayout->addWidget(label4);
    qualityLayout->addWidget(cmbThumbQuality);
    qualityLayout->addStretch(1);
    // Columns cannot be used here because the second column is one block that spans several rows,
    // so the grid is built by hand with the same spacing.
    auto *thumbGrid = new QGridLayout(thumbnail);
    thumbGrid->setHorizontalSpacing(TwipsToPixels(390));
    const std::pair<SettingFlag, std::pair<const char *, const char *>> thumbs[] = {
        {ThumbPicture, {"chkThumbPicture", "Picture Files"}},
        {ThumbVideo, {"chkThumbVideo", "Video Files *"}},
        {ThumbExe, {"chkThumbExe", "Executable Files"}},
        {ThumbIcon, {"chkThumbIcon", "Icon Files"}}};
    int row = 0;
    for (const auto &[flag, texts] : thumbs)
        thumbGrid->addWidget(Check(flag, texts.first, QLatin1String(texts.second), thumbnail), row++, 0);
    // Starts at row 0, column 1 and spans 4 rows, one for each entry of thumbs. A fifth entry
    // would need a span of 5.
    thumbGrid->addWidget(quality, 0, 1, 4, 1);
    thumbGrid->setColumnStretch(1, 1);
    // The same 2835 twips that Columns gives its first column, so this frame's second column lines
    // up with those of the frames above it.
    thumbGrid->setColumnMinimumWidth(0, TwipsToPixels(3045 - 210));

    auto *notes = new QLabel(QStringLiteral("Notes :"), page);
    notes->setObjectName(QStringLiteral("Label13"));
    auto *note1 = new QLabel(QStringLiteral("* Thumbnail for video files are not working in CD/DVD media type."), page);
    note1->setObjectName(QStringLiteral("Label5"));
    auto *note2 = new QLabel(QStringLiteral("-  These options could make the indexing process run slower."), page);
    note2->setObjectName(QStringLiteral("Label14"));
    for (QLabel *note : {note1, note2})
        note->setContentsMargins(TwipsToPixels(210), 0, 0, 0);
    for (QGroupBox *frame : {index, metadata, thumbnail})
        layout->addWidget(frame);
    // The stretch stands between the frames and the notes, which pushes the notes to the foot of
    // the page.
    layout->addStretch(1);
    layout->addWidget(notes);
    layout->addWidget(note1);
    layout->addWidget(note2);
}

// These boxes only record wishes. Nothing is registered with the desktop until ApplySettings
// passes the stored flags to applyShell.
void frmConfig::BuildShell(QWidget *page)
{
    QVBoxLayout *layout = PageLayout(page);
    QGroupBox *types = Frame("Frame3_0", QStringLiteral("File Asscociation"), page);
    Columns(types, {{Check(ShellTMC, "chkShellTMC", QStringLiteral("Tamsorin Catalog File (*.tmc)"), types),
                     Check(ShellTMS, "chkShellTMS", QStringLiteral("Tamsorin Search List (*.tms)"), types),
                     Check(ShellTMF, "chkShellTMF", QStringLiteral("Tamsorin Favorites List (*.tmf)"), types)}});
    QGroupBox *menu = Frame("Frame3_1", QStringLiteral("Context Menu"), page);
    Columns(menu, {{Check(ShellFolders, "chkShellFolders", QStringLiteral("Catalog with Tamsorin (*folders*)"), menu),
                    Check(ShellNFO, "chkShellNFO", QStringLiteral("Open with VAV Ovovar (*.nfo)"), menu),
                    Check(ShellFiles, "chkShellFiles", QStringLiteral("Split File (*.*)"), menu)}});
    QGroupBox *other = Frame("Frame3_2", QStringLiteral("Other"), page);
    Columns(other, {{Check(ShellReclaim, "chkShellReclaim", QStringLiteral("Reclaim File Asscociation"), other)}});
    for (QGroupBox *frame : {types, menu, other})
        layout->addWidget(frame);
    layout->addStretch(1);
}

void frmConfig::BuildPaths(QWidget *page)
{
    QVBoxLayout *layout = PageLayout(page);
    // Builds one frame with an edit and its button. The last two parameters are references to
    // member pointers, so the call itself sets txtOpen, cmdOpen and the others.
    auto folderFrame = [page, layout](const char *frameName, const QString &caption, const char *boxName,
                                      const char *buttonName, QLineEdit *&box, QPushButton *&button) {
        QGroupBox *frame = Frame(frameName, caption, page);
        box = new QLineEdit(frame);
        box->setObjectName(QLatin1String(boxName));
        box->setMinimumWidth(TwipsToPixels(5055));
        button = new QPushButton(QStringLiteral("..."), frame);
        button->setObjectName(QLatin1String(buttonName));
        button->setAutoDefault(false);
        // The button is never narrower than it is high. If 405 twips come to 27 pixels and the
        // height hint is 32, the width is 32.
        button->setFixedWidth(std::max(TwipsToPixels(405), button->sizeHint().height()));
        auto *row = new QHBoxLayout(frame);
        row->addWidget(box, 1);
        row->addWidget(button);
        layout->addWidget(frame);
    };
    folderFrame("Frame4_0", QStringLiteral("Open Catalog"), "txtOpen", "cmdOpen", txtOpen, cmdOpen);
    folderFrame("Frame4_1", QStringLiteral("Save Catalog"), "txtSave", "cmdSave", txtSave, cmdSave);
    folderFrame("Frame4_2", QStringLiteral("Copy To"), "txtCopy", "cmdCopy", txtCopy, cmdCopy);
    layout->addStretch(1);
}

void frmConfig::ShowTabPane(int n)
{
    // Pages count from 1 and tabs from 0, so 3 selects index 2, the Shell page. Any other number
    // leaves the current page as it is.
    if (n >= 1 && n <= 4)
        TabStrip1->setCurrentIndex(n - 1);
}

void frmConfig::ShowSettingsRecord()
{
    // Any non-zero value shows as checked and is stored back as 1. ThumbQuality has no box in the
    // map and is handled on its own below.
    for (const auto &[flag, box] : m_boxes)
        box->setChecked(m_settings[flag] != 0);
    const int quality = m_settings[ThumbQuality];
    // A stored value outside the list selects entry 2, the one marked as default: 4 selects Best,
    // while 7 selects Good.
    cmbThumbQuality->setCurrentIndex(quality >= 0 && quality < cmbThumbQuality->count() ? quality : 2);
    txtCopy->setText(m_settings.copyPath);
    txtOpen->setText(m_settings.openPath);
    txtSave->setText(m_settings.savePath);
}

// The three store lists together name every flag that the Build methods register. A new check box
// must be added to one of them as well, or it will be shown from the settings but its change will
// be lost on OK.
void frmConfig::ApplySettings()
{
    auto store = [this](std::initializer_list<SettingFlag> flags) {
        // The result of Box is used without a null test, so only flags that went through Check may
        // be listed.
        for (SettingFlag flag : flags)
            m_settings[flag] = Box(flag)->isChecked() ? 1 : 0;
    };
    store({AutoIndex, LookFave, OpenLast, ShowNew, ShowSplash, ShowTips, ShowGrid});
    // Runs after ShowGrid is stored because it passes the stored value on. That value is exactly 0
    // or 1 by now, so comparing with 1 is enough.
    if (applyGrid)
        applyGrid(m_settings[ShowGrid] == 1);
    store({IndexZip, Index7Zip, IndexRar, IndexAce, IndexCab, IndexHidden, IndexMp3, IndexPicture, IndexVideo,
           IndexMusic, ThumbPicture, ThumbVideo, ThumbExe, ThumbIcon});
    // The index is -1 when nothing is selected. Without the lower bound the cast to an unsigned
    // byte would turn that into 255; with it, 0 is stored.
    m_settings[ThumbQuality] = static_cast<uint8_t>(std::max(cmbThumbQuality->currentIndex(), 0));
    store({ShellTMC, ShellTMS, ShellTMF, ShellFolders, ShellNFO, ShellFiles, ShellReclaim});
    // As typed: a folder that does not exist yet is made when it is used.
    m_settings.copyPath = txtCopy->text();
    m_settings.openPath = txtOpen->text();
    m_settings.savePath = txtSave->text();
    // Comes last because the callback receives the whole record, and the flags and the paths must
    // be in it by then.
    if (applyShell)
        applyShell(m_settings);
}

// Changes only the text of the given box. The settings follow on OK, so Cancel still drops a
// folder chosen here.
void frmConfig::BrowseFolder(QLineEdit *box)
{
    if (!m_dialogs)
        return;
    const QString chosen = BrowseForFolder(*m_dialogs, QStringLiteral("Select Folder"), QString());
    // An empty result means that no folder was chosen, and the old text stays.
    if (!chosen.isEmpty())
        box->setText(chosen);
}

} // namespace tamso
