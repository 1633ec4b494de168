// Removes a test's temporary folder by the bytes of its entries' names.
// QTemporaryDir removes its folder through QDir, which cannot name entries
// whose names are no valid text in the locale's encoding and then gives up
// quietly, leaving the folder behind; the tests that make such names clean
// up with this instead.
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace tamso::test {

inline void RemoveTree(const QString &path)
{
    if (path.isEmpty())
        return;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
}

// Declared right after the folder, it goes first and takes the folder's
// whole tree with it, however the test ends.
class TreeRemover {
public:
    explicit TreeRemover(const QTemporaryDir &dir) : m_dir(dir) {}
    ~TreeRemover()
    {
        if (m_dir.isValid() && m_dir.autoRemove())
            RemoveTree(m_dir.path());
    }
    TreeRemover(const TreeRemover &) = delete;
    TreeRemover &operator=(const TreeRemover &) = delete;

private:
    const QTemporaryDir &m_dir;
};

} // namespace tamso::test
