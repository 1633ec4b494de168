// Reading and writing single keys of an INI settings file.
//
// The file is a plain INI file: "[section]" lines and "key=value" lines,
// readable by any INI reader, including the Windows program's.  The rules are
// those of the classic profile routines, so files move between the systems:
//
//  - section and key names compare without regard to case; the first
//    matching section, and the first matching key inside it, win;
//  - blanks around names and values are dropped, and one pair of matching
//    quotes around a value is removed on reading; a value that this would
//    change (blanks at an end, quotes around it) is written between double
//    quotes, so that every value reads back as it was written;
//  - lines starting with ";" are comments; lines before the first section
//    belong to no section;
//  - a key whose value is empty reads as "", not as the default;
//  - writing changes one line in place, or adds the key after the last line
//    of its section, or adds the section (and the file) at the end.  Every
//    other byte of the file stays as it was; new lines take the file's own
//    line end (CR LF for a new file).
//
// Texts are written as UTF-8; a line that is not valid UTF-8 is read as
// Windows-1252, as files written by the Windows program are.  Values have no
// length limit.  A value holding a line break cannot be stored in this format
// (it would become a key or section of its own) and is refused, as are names
// that could not be read back.  Every write goes to a temporary file that
// replaces the old one only when complete.
#pragma once

#include "platform/path_style.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace tamso {

// The value of key in section of an INI text; nullopt when the section or
// the key is missing.
std::optional<QString> ReadIniValue(QByteArrayView text, QStringView section, QStringView key);

// The INI text with key of section set to value; nullopt when the section,
// key or value cannot be stored (see above).
std::optional<QByteArray> WriteIniValue(QByteArrayView text, QStringView section, QStringView key,
                                        QStringView value);

class cRegINI {
public:
    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    // The section that GetINI and SetINI work in.
    const QString &AppName() const { return m_appName; }
    void SetAppName(const QString &appName) { m_appName = appName; }

    // The key's value; defaultValue when the file, the section or the key is
    // missing.  The file is read on every call: nothing is cached.
    QString GetINI(const QString &key, const QString &defaultValue = QString()) const;

    // Writes the key, creating the file and the section when missing.  False
    // when the value cannot be stored or the file cannot be read or replaced
    // (a file without write permission is left alone).
    bool SetINI(const QString &key, const QString &value);

    // drive and subfolder joined by exactly one separator: every trailing
    // separator of the first and every leading one of the second go first.
    static QString MakePath(QStringView drive, QStringView subfolder, PathStyle style);

private:
    QString m_fileName;
    QString m_appName;
};

} // namespace tamso
