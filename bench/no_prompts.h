// Prompts that answer every question with No or Cancel and show nothing:
// a benchmark runs without anyone to answer.
#pragma once

#include "common/services.h"

namespace tamso::bench {

class NoPrompts final : public Prompts {
public:
    void ShowMessage(MessageKind, const QString &, const QString &) override {}
    Answer AskYesNo(MessageKind, const QString &, const QString &, Answer) override { return Answer::No; }
    Answer AskYesNoCancel(MessageKind, const QString &, const QString &, Answer) override { return Answer::Cancel; }
    QString AskCatalogPassword(const QString &) override { return QString(); }
    std::optional<QString> InputText(const QString &, const QString &, const QString &, bool) override { return {}; }
    int ConfirmDialog(const QString &) override { return 3; }
};

} // namespace tamso::bench
