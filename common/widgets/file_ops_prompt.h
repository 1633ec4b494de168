// The question of a copy or move whose target already exists, as a message
// box owned by the window given: Yes, Yes to All, No (the default), No to
// All and Cancel; Esc and the close box cancel the batch.
//
// The box is built by MakeClashBox so that tests can answer it without a
// modal loop.
#pragma once

#include "platform/file_ops.h"

#include <QPointer>
#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

namespace tamso {

// The text of the question: the name, the existing file and the one that
// would replace it.
QString ClashQuestionText(const QString &source, const QString &target);

std::unique_ptr<QMessageBox> MakeClashBox(QWidget *owner, const QString &title, const QString &source,
                                          const QString &target);

// The answer of a clash box that was run or answered; Cancel when no
// button was pressed.
ClashAnswer ClashAnswerOfBox(const QMessageBox &box);

class QtFileOpsPrompt : public FileOpsPrompt {
public:
    explicit QtFileOpsPrompt(const QString &programTitle, QWidget *owner = nullptr)
        : m_title(programTitle), m_owner(owner)
    {
    }
    void SetOwner(QWidget *owner) { m_owner = owner; }

    ClashAnswer AskClash(const QString &source, const QString &target) override;

private:
    QString m_title;
    QPointer<QWidget> m_owner;
};

} // namespace tamso
