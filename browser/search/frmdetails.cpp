/*
 * Lets the user tick the columns of a list and keeps the ticks as text such as "1;0;1", one part
 * per column in a fixed order. The constructor fills the list from the settings through
 * ColumnChecks(); OK turns the ticks back into text with ColumnValue() in the apply method of the
 * chosen target. Both apply methods first save the list's present layout, then write the new ticks
 * and have the window read its columns back, so a choice reaches a window by way of the settings.
 */
#include "browser/search/frmdetails.h"

#include "browser/dialogs/dialog_parts.h"

#include "browser/main/frmmain.h"
#include "browser/search/frmsearch.h"
#include "catalog/busy_state.h"
#include "catalog/settings.h"
#include "common/cregini.h"
#include "controls/header_band.h"
#include "platform/twips.h"
#include "scan/views/list_texts.h"
#include "scan/views/search_result_model.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace tamso {

namespace {

// The order is that of the parts in the stored value: item 3 is part 3. Moving an entry would give
// settings already stored another meaning.
const char *const kMainItems[] = {" Name (required)", " Size", " Type", " Date Modified", " Comments",
                                  " Date Picture Taken", " Dimensions", " Duration", " Title", " Artist", " Album"};
const char *const kSearchItems[] = {" Name (required)", " Size",     " Date Modified", " Path",
                                    " Catalog",         " Volume",   " Comments",      " Date Picture Taken",
                                    " Dimensions",      " Duration", " Title",         " Artist",
                                    " Album"};

// 15 twips make a pixel: 210 becomes 14.
int Px(double twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

cRegINI Section(const QString &settingsPath, ColumnTarget target)
{
    cRegINI ini;
    ini.SetFileName(settingsPath);
    ini.SetAppName(target == kMainColumns ? QStringLiteral("Main_ListView") : QStringLiteral("Search_ListView"));
    return ini;
}

} // namespace

// With count 4, "0;0;x" gives on, off, on, on: the first part is overruled, "x" is no number and
// the fourth is missing. Parts beyond count are dropped.
QList<bool> ColumnChecks(const QString &stored, int count)
{
    const QStringList parts = stored.split(u';');
    QList<bool> checks;
    for (int i = 0; i < count; ++i) {
        bool on = true;
        if (i > 0 && i < parts.size()) {
            bool ok = false;
            const int value = parts[i].trimmed().toInt(&ok);
            on = !ok || value != 0;
        }
        checks << on;
    }
    return checks;
}

// The way back from ColumnChecks(): off, on, off becomes "1;1;0".
QString ColumnValue(const QList<bool> &checks)
{
    QStringList parts;
    for (qsizetype i = 0; i < checks.size(); ++i)
        parts << (i == 0 || checks[i] ? QStringLiteral("1") : QStringLiteral("0"));
    return parts.join(u';');
}

// Without a search window the target falls back to the main list, so m_search is set whenever the
// target is the search list.
frmDetails::frmDetails(frmMain &main, frmSearch *search, ColumnTarget target, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_main(main), m_search(search), m_target(search ? target : kMainColumns)
{
    setObjectName(QStringLiteral("frmDetails"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, Px(210));
    outer->setSpacing(0);

    // The banner.
    const HeaderBand header =
        MakeHeaderBand(QStringLiteral("Choose Column Details"),
                       QStringLiteral("Select the details you want to display in the Listview."),
                       style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32), 9);
    header.band->setObjectName(QStringLiteral("cHeader1"));
    outer->addWidget(header.band);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(Px(210), Px(150), Px(210), 0);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    body->addWidget(List1, 1);
    auto *buttons = new QVBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdReset = new QPushButton(QStringLiteral("Reset"), this);
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    for (QPushButton *b : {cmdOK, cmdCancel, cmdReset}) {
        b->setMinimumWidth(Px(1140));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    body->addLayout(buttons);
    outer->addLayout(body, 1);

    // Comes before the measuring below, as an empty list has no row or column to measure.
    FillColumnList();
    const int rows = List1->count();
    // Up to 13 rows are shown without scrolling, enough for both lists. With 11 rows of 20 pixels
    // and a frame of 1, the height is 220 + 2 + 4 = 226.
    List1->setMinimumHeight(List1->sizeHintForRow(0) * std::min(rows, 13) + 2 * List1->frameWidth() + 4);
    List1->setMinimumWidth(std::max(Px(3480), List1->sizeHintForColumn(0) + 40));

    connect(cmdOK, &QPushButton::clicked, this, &frmDetails::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdReset, &QPushButton::clicked, this, &frmDetails::cmdReset_Click);
    FixSizeToContents(this);
}

void frmDetails::FillColumnList()
{
    const int count = m_target == kMainColumns ? 11 : 13;
    const char *const *items = m_target == kMainColumns ? kMainItems : kSearchItems;
    const QString defaults = m_target == kMainColumns ? QStringLiteral("1;1;1;1;1;1;1;1;1;1;1")
                                                      : QStringLiteral("1;1;1;1;1;1;1;1;1;1;1;1;1");
    // The defaults have as many parts as the list has items, all on, and are handed over for the
    // case that nothing is stored.
    const QList<bool> checks =
        ColumnChecks(Section(m_main.Services().paths.settingsPath, m_target).GetINI(QStringLiteral("Column"), defaults),
                     count);
    for (int i = 0; i < count; ++i) {
        auto *item = new QListWidgetItem(QLatin1String(items[i]), List1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(checks[i] ? Qt::Checked : Qt::Unchecked);
    }
}

QList<bool> frmDetails::Checks() const
{
    QList<bool> checks;
    for (int i = 0; i < List1->count(); ++i)
        checks << (List1->item(i)->checkState() == Qt::Checked);
    return checks;
}

// An item number outside the list does nothing, as item() then returns null.
void frmDetails::SetCheck(int item, bool on)
{
    if (QListWidgetItem *it = List1->item(item))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Changes the ticks on show; the settings are not touched before OK.
void frmDetails::cmdReset_Click()
{
    for (int i = 0; i < List1->count(); ++i)
        SetCheck(i, true);
}

void frmDetails::cmdOK_Click()
{
    BusyState &busy = AppBusy();
    busy.SetBusy(true);
    if (m_target == kMainColumns)
        ApplyMainColumns();
    else
        ApplySearchColumns();
    busy.SetBusy(false);
    accept();
}

void frmDetails::ApplyMainColumns()
{
    const QString settingsPath = m_main.Services().paths.settingsPath;
    // Widths changed by hand have to be in the settings before the columns are read back from
    // there below.
    SaveMainLayout(settingsPath, m_main.LayoutSnapshot());
    // The columns chosen are the folder's: an archive's entries shown in the
    // list give way to the folder first, so that the folder's header takes
    // the widths below and the archive's fitted ones are not kept as its own.
    if (m_main.ListView1->ShowsArchive()) {
        m_main.SetArchiveViewKind(0);
        m_main.ListView1->ShowArchive(false);
    }
    WriteSettingsKey(settingsPath, Section(settingsPath, kMainColumns).AppName(), QStringLiteral("Column"),
                     ColumnValue(Checks()));
    // The screen size is passed as 0, since just the columns of the result are used.
    m_main.ApplyListColumns(RestoreMainLayout(settingsPath, 0, 0).columns);
    // With an empty tree there is nothing to list again.
    if (m_main.TreeNodeCount() > 0)
        m_main.mnuViewRefresh_Click();
    m_main.GetAddress();
}

// ApplyResultColumns() empties the result list, hence the question, which is left out when there
// are no rows. False means that the user wants to keep the results; nothing has been written by
// then.
bool frmDetails::ApplySearchColumns()
{
    frmSearch &search = *m_search;
    if (search.resultModel->rowCount() > 0 &&
        search.ThePrompts().AskYesNo(MessageKind::Warning, QStringLiteral("This will clear the search results.\r\n\r\n"
                                                                          "Do you want to continue?")) != Answer::Yes)
        return false;
    search.SaveLayout();
    const QString settingsPath = m_main.Services().paths.settingsPath;
    WriteSettingsKey(settingsPath, Section(settingsPath, kSearchColumns).AppName(), QStringLiteral("Column"),
                     ColumnValue(Checks()));
    search.ApplyResultColumns();
    search.SetStatusText(QStringLiteral("Ready"));
    search.update();
    return true;
}

} // namespace tamso
