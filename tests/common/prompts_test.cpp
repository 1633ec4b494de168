// The message boxes of the prompts: which buttons they show, which one is
// the default, and what Enter, Esc and the close box answer.  The boxes are
// built as QtPrompts builds them and answered without a modal loop.
#include "common/widgets/file_ops_prompt.h"
#include "common/widgets/prompt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QPushButton>
#include <QTest>

namespace tamso {
namespace {

class App : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "prompts_test";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    void TearDown() override { delete app; }
    QApplication *app = nullptr;
};
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new App);

const char *Name(Answer answer)
{
    switch (answer) {
    case Answer::Yes: return "Yes/OK";
    case Answer::No: return "No";
    case Answer::Cancel: return "Cancel";
    }
    return "?";
}

QStringList ButtonTexts(const QMessageBox &box)
{
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << button->text().remove(u'&');
    texts.sort();
    return texts;
}

TEST(Prompts, DefaultButtonEnterEscAndCloseBox)
{
    enum Action { Enter, Esc, CloseBox, ClickFirst };
    struct Case {
        BoxButtons buttons;
        Answer defaultButton;
        Action action;
        Answer expected;
    } cases[] = {
        // A plain message: every way out is OK.
        {BoxButtons::Ok, Answer::Yes, Enter, Answer::Yes},
        {BoxButtons::Ok, Answer::Yes, Esc, Answer::Yes},
        {BoxButtons::Ok, Answer::Yes, CloseBox, Answer::Yes},
        // Yes/No: Yes by default; No by default for destructive questions
        // (deleting a folder, installation defaults, removing the default
        // search list); Esc and the close box say No.
        {BoxButtons::YesNo, Answer::Yes, Enter, Answer::Yes},
        {BoxButtons::YesNo, Answer::Yes, Esc, Answer::No},
        {BoxButtons::YesNo, Answer::Yes, CloseBox, Answer::No},
        {BoxButtons::YesNo, Answer::No, Enter, Answer::No},
        {BoxButtons::YesNo, Answer::No, Esc, Answer::No},
        {BoxButtons::YesNo, Answer::No, CloseBox, Answer::No},
        {BoxButtons::YesNo, Answer::No, ClickFirst, Answer::Yes},
        {BoxButtons::YesNo, Answer::Cancel, Enter, Answer::Yes}, // no such button: the first one
        // Yes/No/Cancel: Esc and the close box cancel.
        {BoxButtons::YesNoCancel, Answer::Yes, Enter, Answer::Yes},
        {BoxButtons::YesNoCancel, Answer::No, Enter, Answer::No},
        {BoxButtons::YesNoCancel, Answer::Cancel, Enter, Answer::Cancel},
        {BoxButtons::YesNoCancel, Answer::Yes, Esc, Answer::Cancel},
        {BoxButtons::YesNoCancel, Answer::Yes, CloseBox, Answer::Cancel},
        // OK/Cancel.
        {BoxButtons::OkCancel, Answer::Yes, Enter, Answer::Yes},
        {BoxButtons::OkCancel, Answer::Cancel, Enter, Answer::Cancel},
        {BoxButtons::OkCancel, Answer::Yes, Esc, Answer::Cancel},
        {BoxButtons::OkCancel, Answer::Yes, CloseBox, Answer::Cancel},
        {BoxButtons::OkCancel, Answer::Cancel, ClickFirst, Answer::Yes},
    };
    QWidget owner;
    int row = 0;
    for (const Case &c : cases) {
        const auto box = MakeQuestionBox(&owner, MessageKind::Question, "Tamsorin", "Sure?", c.buttons, c.defaultButton);
        EXPECT_EQ(box->parentWidget(), &owner);
        box->show();
        switch (c.action) {
        case Enter: QTest::keyClick(box.get(), Qt::Key_Return); break;
        case Esc: QTest::keyClick(box.get(), Qt::Key_Escape); break;
        case CloseBox: box->close(); break;
        case ClickFirst: {
            const QMessageBox::StandardButton first =
                c.buttons == BoxButtons::OkCancel ? QMessageBox::Ok : QMessageBox::Yes;
            box->button(first)->click();
            break;
        }
        }
        EXPECT_EQ(Name(AnswerOfBox(*box)), Name(c.expected)) << "row " << row;
        EXPECT_FALSE(box->isVisible()) << "row " << row;
        ++row;
    }
}

TEST(Prompts, ButtonsShownAndOwner)
{
    struct Case {
        BoxButtons buttons;
        QStringList texts;
    } cases[] = {
        {BoxButtons::Ok, {"OK"}},
        {BoxButtons::YesNo, {"No", "Yes"}},
        {BoxButtons::YesNoCancel, {"Cancel", "No", "Yes"}},
        {BoxButtons::OkCancel, {"Cancel", "OK"}},
    };
    for (const Case &c : cases) {
        const auto box = MakeQuestionBox(nullptr, MessageKind::Warning, "Tamsorin", "Go on?", c.buttons);
        EXPECT_EQ(ButtonTexts(*box), c.texts);
        EXPECT_EQ(box->windowTitle(), "Tamsorin");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
    }

    // The prompts' boxes and dialogs belong to the window they were given,
    // whichever window is active.
    QWidget mainWindow, other;
    QtPrompts prompts("Tamsorin", &mainWindow);
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(prompts.Owner(), &mainWindow);
    prompts.SetOwner(&other);
    EXPECT_EQ(prompts.Owner(), &other);
}

TEST(Prompts, CopyAndMoveClashQuestion)
{
    enum Action { Enter, Esc, CloseBox, Click };
    struct Case {
        Action action;
        QMessageBox::StandardButton button; // for Click
        ClashAnswer expected;
    } cases[] = {
        {Enter, QMessageBox::NoButton, ClashAnswer::Skip}, // No is the default: nothing replaced by accident
        {Esc, QMessageBox::NoButton, ClashAnswer::Cancel},
        {CloseBox, QMessageBox::NoButton, ClashAnswer::Cancel},
        {Click, QMessageBox::Yes, ClashAnswer::Replace},
        {Click, QMessageBox::YesToAll, ClashAnswer::ReplaceAll},
        {Click, QMessageBox::No, ClashAnswer::Skip},
        {Click, QMessageBox::NoToAll, ClashAnswer::SkipAll},
        {Click, QMessageBox::Cancel, ClashAnswer::Cancel},
    };
    QWidget owner;
    int row = 0;
    for (const Case &c : cases) {
        const auto box = MakeClashBox(&owner, "Tamsorin", "/media/disc/a.txt", "/home/anna/copies/a.txt");
        EXPECT_EQ(box->parentWidget(), &owner);
        EXPECT_TRUE(box->text().contains("\"a.txt\"")) << box->text().toStdString();
        box->show();
        switch (c.action) {
        case Enter: QTest::keyClick(box.get(), Qt::Key_Return); break;
        case Esc: QTest::keyClick(box.get(), Qt::Key_Escape); break;
        case CloseBox: box->close(); break;
        case Click: box->button(c.button)->click(); break;
        }
        EXPECT_EQ(static_cast<int>(ClashAnswerOfBox(*box)), static_cast<int>(c.expected)) << "row " << row;
        ++row;
    }
}

// Messages quote file, folder and catalog names.  A name that looks like
// markup ("a<b>bold</b>", "&lt;") is shown as it is: read as rich text it
// lost its tags and turned bold or italic, and its line breaks vanished.
TEST(Prompts, NamesInMessagesAreShownAsTheyAre)
{
    const QString texts[] = {
        QStringLiteral("The name 'a<b>bold</b> & <i>x' cannot be used for a catalog file."),
        QStringLiteral("Unable to open /media/disc/&lt;br&gt;.txt\r\n\r\nNo such file or directory"),
        QStringLiteral("<p>notes</p>.txt"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(Qt::mightBeRichText(text)); // a label left to guess would take it for markup
        const auto box = MakeQuestionBox(nullptr, MessageKind::Warning, "Tamsorin", text, BoxButtons::YesNo);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), text);

        frmInputDialog input(nullptr);
        input.Setup(text, "Rename Catalog", "x", false, "Tamsorin");
        EXPECT_EQ(input.lblPrompt->textFormat(), Qt::PlainText);
        frmConfirmDialog confirm(nullptr);
        confirm.Setup(text);
        EXPECT_EQ(confirm.lblMsg->textFormat(), Qt::PlainText);
        frmPassCat password(nullptr);
        password.Setup(text);
        EXPECT_EQ(password.lblDesc->textFormat(), Qt::PlainText);
    }
    const auto clash = MakeClashBox(nullptr, "Tamsorin", "/media/disc/<i>a.txt", "/home/anna/<i>a.txt");
    EXPECT_EQ(clash->textFormat(), Qt::PlainText);
    EXPECT_TRUE(clash->text().startsWith("The folder already contains a file named \"<i>a.txt\"."));
}

} // namespace
} // namespace tamso
