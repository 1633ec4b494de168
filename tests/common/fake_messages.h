// A MessageSink that records what the user would have been told.
#pragma once

#include "common/message_sink.h"

#include <QStringList>

namespace tamso {

class FakeMessages : public MessageSink {
public:
    void ShowWarning(const QString &text) override { warnings.append(text); }
    void ShowError(const QString &text) override { errors.append(text); }

    QStringList warnings;
    QStringList errors;
};

} // namespace tamso
