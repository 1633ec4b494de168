#include "tests/catalog/catalog_fakes.h"

namespace tamso::testing {

namespace {

template <typename T>
T Next(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

QString KindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Critical:
        return QStringLiteral("critical");
    case MessageKind::Warning:
        return QStringLiteral("warning");
    case MessageKind::Question:
        return QStringLiteral("question");
    case MessageKind::Information:
        return QStringLiteral("information");
    }
    return QString();
}

void FakePrompts::ShowMessage(MessageKind kind, const QString &text)
{
    log << QStringLiteral("message %1: %2").arg(KindName(kind), text);
    messages << text;
}

Answer FakePrompts::AskYesNo(MessageKind kind, const QString &text)
{
    log << QStringLiteral("yesno %1: %2").arg(KindName(kind), text);
    return Next(answers, fallbackAnswer);
}

Answer FakePrompts::AskYesNoCancel(MessageKind kind, const QString &text)
{
    log << QStringLiteral("yesnocancel %1: %2").arg(KindName(kind), text);
    return Next(answers, fallbackAnswer);
}

QString FakePrompts::AskCatalogPassword(const QString &description)
{
    log << QStringLiteral("password: %1").arg(description);
    passwordPrompts << description;
    return Next(passwords, QString());
}

std::optional<QString> FakePrompts::InputText(const QString &prompt, const QString &caption,
                                              const QString &defaultText, bool multiLine)
{
    log << QStringLiteral("input %1: %2 [%3]%4").arg(caption, prompt, defaultText,
                                                     multiLine ? QStringLiteral(" multi") : QString());
    const QString value = Next(inputs, QString());
    if (value.isNull())
        return std::nullopt;
    return value;
}

int FakePrompts::ConfirmDialog(const QString &message)
{
    log << QStringLiteral("confirm: %1").arg(message);
    return Next(confirms, 3);
}

} // namespace tamso::testing
