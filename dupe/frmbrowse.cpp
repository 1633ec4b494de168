#include "dupe/frmbrowse.h"

#include "dupe/frmmain.h"
#include "platform/twips.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace tamso::dupe {

frmBrowse::frmBrowse(frmMain *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      owner_(owner)
{
    setWindowTitle(QStringLiteral("Browse for Folder"));
    setFixedSize(TwipsToPixels(4755), TwipsToPixels(4575));
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(QStringLiteral("Select the folder that you want to search for duplicated files."), this);
    Label1->setGeometry(TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(4215), TwipsToPixels(405));
    Label1->setWordWrap(true);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setRootPath(QStringLiteral("/"));
    picBrowse = new QTreeView(this);
    picBrowse->setGeometry(TwipsToPixels(210), TwipsToPixels(735), TwipsToPixels(4320), TwipsToPixels(3165));
    picBrowse->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c)
        picBrowse->hideColumn(c);
    picBrowse->header()->hide();
    picBrowse->setRootIndex(model_->index(QStringLiteral("/")).parent());
    picBrowse->setFrameShape(QFrame::NoFrame);
    const QModelIndex home = model_->index(QDir::homePath());
    picBrowse->expand(home.parent());
    picBrowse->scrollTo(home);
    connect(picBrowse->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmBrowse::SelectionChanged);

    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdAdd->setGeometry(TwipsToPixels(2100), TwipsToPixels(4095), TwipsToPixels(1140), TwipsToPixels(330));
    cmdAdd->setDefault(true);
    cmdAdd->setEnabled(false);
    connect(cmdAdd, &QPushButton::clicked, this, &frmBrowse::cmdAdd_Click);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setGeometry(TwipsToPixels(3360), TwipsToPixels(4095), TwipsToPixels(1140), TwipsToPixels(330));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    BrowsePath.clear();
}

void frmBrowse::SelectFolder(const QString &folder)
{
    const QModelIndex index = model_->index(folder);
    picBrowse->setCurrentIndex(index);
    SelectionChanged();
}

void frmBrowse::SelectionChanged()
{
    const QModelIndex current = picBrowse->currentIndex();
    BrowsePath = current.isValid() ? model_->filePath(current) : QString();
    cmdAdd->setEnabled(!BrowsePath.isEmpty());
}

void frmBrowse::cmdAdd_Click()
{
    if (BrowsePath.isEmpty() || !owner_)
        return;
    owner_->AddFolder(BrowsePath);
}

} // namespace tamso::dupe
