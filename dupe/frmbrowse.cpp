#include "dupe/frmbrowse.h"

#include "dupe/frmmain.h"
#include "platform/twips.h"

#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace tamso::dupe {

frmBrowse::frmBrowse(frmMain *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), owner_(owner)
{
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowTitle(QStringLiteral("Browse for Folder"));
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(QStringLiteral("Select the folder that you want to search for duplicated files."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setRootPath(QStringLiteral("/"));
    picBrowse = new QTreeView(this);
    picBrowse->setObjectName(QStringLiteral("picBrowse"));
    picBrowse->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c)
        picBrowse->hideColumn(c);
    picBrowse->header()->hide();
    picBrowse->setRootIndex(model_->index(QStringLiteral("/")).parent());
    picBrowse->setFrameShape(QFrame::NoFrame);
    // The tree opens at the home folder, chosen and expanded.
    const QModelIndex home = model_->index(QDir::homePath());
    for (QModelIndex i = home; i.isValid(); i = i.parent())
        picBrowse->expand(i);
    // The folders are read and sorted in the background: the home folder's
    // row moves down as the folders above it fill in, so it is scrolled to
    // again after each change, until the user picks another or the first
    // two seconds have passed.
    const QString homePath = model_->filePath(home);
    auto *settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(30);
    QElapsedTimer opened;
    opened.start();
    connect(settle, &QTimer::timeout, this, [this, homePath] {
        if (BrowsePath == homePath)
            picBrowse->scrollTo(model_->index(homePath), QAbstractItemView::PositionAtTop);
    });
    const auto again = [settle, opened] {
        if (opened.elapsed() < 2000)
            settle->start();
    };
    connect(model_, &QAbstractItemModel::rowsInserted, settle, again);
    connect(model_, &QAbstractItemModel::layoutChanged, settle, again);
    connect(model_, &QFileSystemModel::directoryLoaded, settle, again);
    settle->start();
    connect(picBrowse->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmBrowse::SelectionChanged);

    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setDefault(true);
    cmdAdd->setEnabled(false);
    connect(cmdAdd, &QPushButton::clicked, this, &frmBrowse::cmdAdd_Click);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    // Both buttons as wide as the wider caption needs, at least the usual width.
    const int buttonWidth = std::max({TwipsToPixels(1140), cmdAdd->sizeHint().width(), cmdClose->sizeHint().width()});
    cmdAdd->setMinimumWidth(buttonWidth);
    cmdClose->setMinimumWidth(buttonWidth);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(picBrowse, 1);
    layout->addLayout(buttons);
    // The form's size is where the window starts; the contents decide the
    // least it can be.
    Label1->setMinimumWidth(Label1->fontMetrics().averageCharWidth() * 30);
    picBrowse->setMinimumSize(TwipsToPixels(2400), TwipsToPixels(1800));
    resize(sizeHint().expandedTo(QSize(TwipsToPixels(4755), TwipsToPixels(4575))));

    BrowsePath.clear();
    picBrowse->setCurrentIndex(home);
    SelectionChanged();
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
    // A refusal ("already listed") is said over this window, which keeps
    // the focus for the next folder.
    owner_->AddFolder(BrowsePath, this);
    activateWindow();
    picBrowse->setFocus(Qt::OtherFocusReason);
}

} // namespace tamso::dupe
