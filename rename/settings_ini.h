// The settings file class of the two renamers: the suite's cRegINI when the
// build has it, else a stand-in with the same four members over QSettings.
#pragma once

#if __has_include("common/cregini.h")
#include "common/cregini.h"

namespace renamers {
using SettingsIni = tamso::cRegINI;
}

#else
#include <QSettings>
#include <QString>

namespace renamers {

class SettingsIni {
public:
    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    const QString &AppName() const { return m_appName; }
    void SetAppName(const QString &appName) { m_appName = appName; }

    QString GetINI(const QString &key, const QString &defaultValue = QString()) const
    {
        QSettings ini(m_fileName, QSettings::IniFormat);
        return ini.value(m_appName + u'/' + key, defaultValue).toString();
    }
    bool SetINI(const QString &key, const QString &value)
    {
        QSettings ini(m_fileName, QSettings::IniFormat);
        ini.setValue(m_appName + u'/' + key, value);
        ini.sync();
        return ini.status() == QSettings::NoError;
    }

private:
    QString m_fileName;
    QString m_appName;
};

} // namespace renamers
#endif
