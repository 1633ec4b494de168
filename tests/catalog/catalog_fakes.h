// Recording fakes of the window services for tests: every call is logged
// as one line of text, and questions are answered from scripted queues
// (with a fixed fallback when the script runs out), so a test never waits
// in a modal loop and can assert exactly what the user would have seen.
#pragma once

#include "catalog/services.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace tamso::testing {

class FakePrompts : public Prompts {
public:
    // Scripted answers, used front first.
    std::deque<QString> passwords;             // fallback ""
    std::deque<Answer> answers;                // fallback: fallbackAnswer
    std::deque<QString> inputs;                // a null QString (and the fallback) is Cancel
    std::deque<int> confirms;                  // fallback 3 (Cancel)
    Answer fallbackAnswer = Answer::No;

    // What was shown, in order.
    QStringList log;
    QStringList messages;        // texts of ShowMessage boxes
    QStringList passwordPrompts; // descriptions of the password prompts

    void ShowMessage(MessageKind kind, const QString &text) override;
    Answer AskYesNo(MessageKind kind, const QString &text) override;
    Answer AskYesNoCancel(MessageKind kind, const QString &text) override;
    QString AskCatalogPassword(const QString &description) override;
    std::optional<QString> InputText(const QString &prompt, const QString &caption, const QString &defaultText,
                                     bool multiLine) override;
    int ConfirmDialog(const QString &message) override;
};

QString KindName(MessageKind kind);

} // namespace tamso::testing
