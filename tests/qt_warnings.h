// Collects what Qt warns about while it lives: a view that was handed an
// editor it no longer knows, a connection to an object already gone.  Such a
// warning is the only trace a fault of that kind leaves in a test.
#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tamso::test {

class QtWarnings {
public:
    QtWarnings()
    {
        Collected().clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                Collected() << text;
        });
    }
    ~QtWarnings() { qInstallMessageHandler(m_previous); }
    QtWarnings(const QtWarnings &) = delete;
    QtWarnings &operator=(const QtWarnings &) = delete;

    QStringList Take()
    {
        QStringList taken = Collected();
        Collected().clear();
        return taken;
    }

private:
    static QStringList &Collected()
    {
        static QStringList collected;
        return collected;
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace tamso::test
