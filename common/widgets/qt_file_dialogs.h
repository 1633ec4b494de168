// The file and folder dialogs on Qt, owned by a given window.
#pragma once

#include "common/file_dialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace tamso {

// The folder a dialog starts in: the given folder (or file), or the nearest
// folder above it that exists (the home folder when none does or none is
// given).
QString NearestExistingFolder(const QString &folder);

// The dialog the calls below run, set up but not shown (tests drive it).
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget *owner, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode,
                                            const QString &title, const QString &folder, const QString &name,
                                            const QStringList &nameFilters, const QString &defaultSuffix);

class QtFileDialogs : public FileDialogProvider {
public:
    explicit QtFileDialogs(QWidget *owner = nullptr) : m_owner(owner) {}
    void SetOwner(QWidget *owner) { m_owner = owner; }

    QString OpenFile(const QString &title, const QString &folder, const QString &initialName,
                     const QStringList &nameFilters, const QString &defaultSuffix) override;
    QString SaveFile(const QString &title, const QString &folder, const QString &suggestedName,
                     const QStringList &nameFilters, const QString &defaultSuffix) override;
    QStringList OpenFiles(const QString &title, const QString &folder, const QStringList &nameFilters,
                          const QString &defaultSuffix) override;
    QString Folder(const QString &title, const QString &initialFolder) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace tamso
