// The password prompts, the next-volume prompt and the progress window: what
// each hands back for every way of closing it, the password rules (kept and
// trimmed as set, blanks alone meaning no password), masking, and the
// progress window's Cancel working while the main window is busy.
#include "tests/browser/browser_rig.h"

#include "browser/dialogs/frmpass.h"
#include "browser/dialogs/frmprogress.h"
#include "browser/program/main_dialogs.h"
#include "catalog/password_cipher.h"
#include "common/widgets/prompt_dialogs.h"
#include "platform/twips.h"
#include "tests/uncut_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace tamso::testing {

namespace {

// Enciphering and checking must use the same key, so the tests pass this one to the dialogs as
// well as to EncipherPassword and PasswordMatches.
const QByteArray kKey = QByteArrayLiteral("larkspine");

struct NewCase {
    QString pass, confirm;
    QString message; // "" = accepted
    QString entered; // after OK
};

TEST(PasswordPrompts, SetPasswordTrimsWhatWasTypedAndTakesBlanksAsNone)
{
    // The boxes are compared as typed and trimmed afterwards: "abc" and "abc " differ, while " abc
    // " twice is accepted and gives "abc". Three blanks twice are not empty, so they pass the
    // first check and are then trimmed to no password.
    const NewCase cases[] = {
        {"", "", kEnterPasswordMessage, ""},
        {"   ", "   ", "", ""},
        {"abc", "abd", kConfirmPasswordMessage, ""},
        {"abc", "abc ", kConfirmPasswordMessage, ""},
        {" abc ", " abc ", "", "abc"},
        {"Secret", "Secret", "", "Secret"},
    };
    for (const NewCase &c : cases) {
        SCOPED_TRACE(c.pass.toStdString() + "|" + c.confirm.toStdString());
        FakePrompts prompts;
        frmPassNew dialog(prompts, QString(), nullptr);
        dialog.txtPass->setText(c.pass);
        dialog.txtConfirm->setText(c.confirm);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        // An accepted case must show no message at all, a refused one exactly its own.
        EXPECT_EQ(prompts.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A new QDialog already has the result Rejected, so for refused input this says that OK
        // did not accept the dialog.
        EXPECT_EQ(dialog.result(), c.message.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
        // After a refusal the result is empty, even though the boxes still hold what was typed.
        EXPECT_EQ(dialog.EnteredPassword(), c.entered);
    }
    // A password set earlier in the same dialog shows again in both boxes.
    FakePrompts prompts;
    frmPassNew again(prompts, QStringLiteral("x y"), nullptr);
    EXPECT_EQ(again.txtPass->text(), QStringLiteral("x y"));
    EXPECT_EQ(again.txtConfirm->text(), QStringLiteral("x y"));
}

struct ChangeCase {
    const char *name;
    QString stored; // "" none
    QString old, fresh, confirm;
    QString message;
    QString storedAfter; // the password the header holds afterwards ("" none)
};

TEST(PasswordPrompts, ChangePasswordFollowsTheSameRules)
{
    // Here the new password is trimmed before it is compared, and the confirmation is not. " n "
    // with "n" is therefore accepted and stored as "n", while " n " typed twice is refused. In the
    // same way two blanks confirmed by an empty box remove the password, but two blanks in both
    // boxes do not match. The old password has to fit exactly, blanks included.
    const ChangeCase cases[] = {
        {"wrong old", "abc", "abd", "new", "new", "Please enter the correct old password.", "abc"},
        {"old with a blank more", "abc", "abc ", "new", "new", "Please enter the correct old password.", "abc"},
        {"new with blanks around", "abc", "abc", " n ", " n ", kConfirmPasswordMessage, "abc"},
        {"confirm without the blanks", "abc", "abc", " n ", "n", "The new password is set.", "n"},
        {"confirm differs", "abc", "abc", "n", "m", kConfirmPasswordMessage, "abc"},
        {"blanks only", "abc", "abc", "  ", "  ", kConfirmPasswordMessage, "abc"},
        {"blanks only, confirm empty", "abc", "abc", "  ", "", "The password is removed.", ""},
        {"removed", "abc", "abc", "", "", "The password is removed.", ""},
        {"none before", "", "", "first", "first", "The new password is set.", "first"},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakePrompts prompts;
        CatalogHeader header;
        // No password is an empty byte array, not an enciphered empty text; the dialog and the
        // checks below tell the two states apart by that.
        header.password = c.stored.isEmpty() ? QByteArray() : EncipherPassword(c.stored, kKey);
        bool changed = false;
        // The dialog works on the caller's header itself and calls the function once it has
        // changed it, so both are looked at after OK.
        frmPassChange dialog(prompts, header, kKey, [&] { changed = true; }, nullptr);
        // With no password stored there is nothing to confirm, and the box for the old one is
        // disabled.
        EXPECT_EQ(dialog.txtOld->isEnabled(), !c.stored.isEmpty());
        dialog.txtOld->setText(c.old);
        dialog.txtNew->setText(c.fresh);
        dialog.txtConfirm->setText(c.confirm);
        dialog.cmdOK_Click();
        EXPECT_EQ(prompts.messages, QStringList{c.message});
        // Tells success from refusal by the wording: both success messages begin with "The ". A
        // refusal reworded to begin that way would turn this expectation round.
        const bool done = c.message.startsWith(QStringLiteral("The "));
        EXPECT_EQ(changed, done);
        // A removed password must leave the field empty; otherwise the stored bytes have to match
        // under the key. In refused cases this shows that the old password is still in force.
        if (c.storedAfter.isEmpty())
            EXPECT_TRUE(header.password.isEmpty());
        else
            EXPECT_TRUE(PasswordMatches(c.storedAfter, header.password, kKey));
    }
}

TEST(PasswordPrompts, MaskPasswordSwitchesEveryBoxOfItsPrompt)
{
    FakePrompts prompts;
    CatalogHeader header;
    // The empty function will do, because OK is never pressed in this test.
    frmPassChange change(prompts, header, kKey, {}, nullptr);
    frmPassNew fresh(prompts, QString(), nullptr);
    frmPassCat cat;
    frmPassArc arc(nullptr);
    // Pairs each mask box with all the fields it governs; a prompt that gains a password field
    // needs it added here.
    const std::vector<std::pair<QCheckBox *, std::vector<QLineEdit *>>> prompts_ = {
        {change.chkMask, {change.txtOld, change.txtNew, change.txtConfirm}},
        {fresh.chkPass, {fresh.txtPass, fresh.txtConfirm}},
        {cat.chkMask, {cat.txtPass}},
        {arc.chkMask, {arc.txtPass}},
    };
    for (const auto &[mask, boxes] : prompts_) {
        // Every prompt has to start masked, so that nothing typed is readable until the user asks
        // for it.
        EXPECT_TRUE(mask->isChecked());
        for (QLineEdit *box : boxes)
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        mask->setChecked(false);
        for (QLineEdit *box : boxes)
            EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
    }
}

// Every prompt, typed into and then closed with its close box, answers as
// its Cancel does.
TEST(PasswordPrompts, EveryCloseBoxIsCancel)
{
    FakePrompts prompts;
    {
        // Opens with a password already set, to show that closing hands back neither that preset
        // nor an unchanged text.
        frmPassNew d(prompts, QStringLiteral("kept"), nullptr);
        // Shown first because QDialog turns a close into a reject only while it is visible;
        // closing a hidden one would test nothing.
        d.show();
        d.close();
        EXPECT_EQ(d.EnteredPassword(), QString());
    }
    {
        frmPassCat d;
        d.Setup(QStringLiteral("x"));
        d.txtPass->setText(QStringLiteral("wrong"));
        d.show();
        d.close();
        EXPECT_EQ(d.EnteredPassword(), QString());
    }
    {
        frmPassArc d(nullptr);
        d.txtPass->setText(QStringLiteral("pw"));
        d.show();
        d.close();
        EXPECT_EQ(d.ArchivePassword(), QString());
    }
    {
        frmVolume d(QStringLiteral("/media/cd/a.part2.rar"), nullptr, nullptr);
        EXPECT_EQ(d.Text1->text(), QStringLiteral("/media/cd/a.part2.rar"));
        d.show();
        d.close();
        EXPECT_EQ(d.NextVolumePath(), QString()); // not the preset: no retry
    }
    {
        CatalogHeader header;
        header.password = EncipherPassword(QStringLiteral("abc"), kKey);
        const QByteArray before = header.password;
        bool changed = false;
        frmPassChange d(prompts, header, kKey, [&] { changed = true; }, nullptr);
        // The right old password is typed, so nothing but the way of closing keeps the header from
        // being changed.
        d.txtOld->setText(QStringLiteral("abc"));
        d.show();
        d.close();
        EXPECT_FALSE(changed);
        EXPECT_EQ(header.password, before);
    }
    {
        frmInputDialog d;
        d.Setup(QString(), QString(), QStringLiteral("default"), false, QStringLiteral("Tamsorin"));
        d.show();
        d.close();
        // No value at all, rather than the preset "default" or an empty text, so a caller can tell
        // Cancel from an empty answer.
        EXPECT_FALSE(d.Answer().has_value());
    }
    {
        frmConfirmDialog d;
        d.Setup(QStringLiteral("Replace?"));
        d.show();
        d.close();
        // 3 is the number this dialog gives for Cancel.
        EXPECT_EQ(d.Answer(), 3);
    }
}

TEST(PasswordPrompts, TheInputBoxKeepsItsWidthForAShortPrompt)
{
    // A short prompt keeps the box at its width, so that a caption such as
    // this one is not cut in the title bar.
    frmInputDialog d;
    d.Setup(QStringLiteral("Please enter the new volume label."), QStringLiteral("Rename Volume Label"), QString(),
            false, QStringLiteral("Tamsorin"));
    d.show();
    // Lets the pending layout and show events run, as the widths read below are not settled before
    // that.
    QApplication::processEvents();
    // 4320 twips are three inches, which is 288 pixels at 96 dots per inch.
    EXPECT_GE(d.lblPrompt->width(), TwipsToPixels(4320));
    // Leaves room beside the caption for what else a title bar holds: a caption 200 pixels wide
    // asks for a box of at least 200 * 3 / 2 + 96 = 396.
    EXPECT_GE(d.width(), QFontMetrics(QApplication::font()).horizontalAdvance(d.windowTitle()) * 3 / 2 + 96);
    EXPECT_TRUE(tamso::test::CutTexts(&d).isEmpty());
    d.close();
}

TEST(PasswordPrompts, ArchiveQuestionsReachTheDialogs)
{
    FakePrompts prompts;
    FakeFileDialogs dialogs;
    // The file that the scripted file dialog returns when the volume prompt's Browse button is
    // used.
    dialogs.answers = {QStringLiteral("/media/cd2/a.part2.rar")};
    QStringList shown;
    // Takes the place of running a dialog modally: it gets each dialog, fills it in according to
    // its type, accepts it and returns the result. Without it the test would wait for a user.
    QtArchivePrompts questions(prompts, &dialogs, [&](QDialog &d) {
        shown << d.objectName();
        if (auto *arc = dynamic_cast<frmPassArc *>(&d)) {
            arc->txtPass->setText(QStringLiteral(" pw "));
            arc->accept();
        } else if (auto *volume = dynamic_cast<frmVolume *>(&d)) {
            // Browse puts the file dialog's answer into the prompt, and accept then takes it over,
            // so the path expected below has passed through both dialogs.
            volume->cmdBrowse_Click();
            volume->accept();
        }
        return d.result();
    }, nullptr);
    // An archive's password keeps its blanks, unlike a catalog's, which is trimmed: here the
    // blanks may be part of what the archive was encrypted with.
    EXPECT_EQ(questions.AskArchivePassword(QStringLiteral("/a.zip"), QStringLiteral("x")), QStringLiteral(" pw "));
    EXPECT_EQ(questions.AskNextVolume(QStringLiteral("/media/cd/a.part2.rar")), QStringLiteral("/media/cd2/a.part2.rar"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("frmPassArc"), QStringLiteral("frmVolume")}));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(dialogs.asked[0].contains(QStringLiteral("Locate Archive"))) << dialogs.asked[0].toStdString();
    // One scripted answer for two questions: 1 comes back as YesToAll, and the second question,
    // with the script used up, ends as Cancel.
    prompts.confirms = {1};
    EXPECT_EQ(questions.ConfirmReplace(QStringLiteral("Replace?")), ReplaceAnswer::YesToAll);
    EXPECT_EQ(questions.ConfirmReplace(QStringLiteral("Replace?")), ReplaceAnswer::Cancel);
}

// The progress window over a busy main window.
class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = new MainDialogs(*rig.window);
        // The main window has to be shown before a test asks for its windowHandle(), which is null
        // until the native window exists.
        rig.window->show();
    }
    MainRig rig;
    MainDialogs *dialogs = nullptr;
};

TEST_F(ProgressWindowTest, CancelAsksAndOnlyYesStops)
{
    frmProgress &progress = dialogs->Progress();
    // Names the main window as the one to be blocked while busy. This has to be in place before
    // the click below, which shows that the block does not extend to the progress window.
    AppBusy().AddBusyWindow(rig.window->windowHandle());
    AppBusy().SetBusy(true);
    progress.Show();
    ASSERT_TRUE(progress.isVisible());
    // The click goes to the native window, not to the button, so that it takes the path of a real
    // one; the button's centre is therefore converted to window coordinates.
    const QPoint cancel = progress.cmdCancel->mapTo(&progress, progress.cmdCancel->rect().center());

    // While the main window is busy, a real click reaches Cancel here.
    rig.prompts.answers = {Answer::No, Answer::Yes};
    // Answered with No from the script, so the work continues; the Escape key below asks the same
    // question again and receives the Yes.
    QTest::mouseClick(progress.windowHandle(), Qt::LeftButton, Qt::NoModifier, cancel);
    EXPECT_EQ(rig.prompts.log.size(), 1);
    EXPECT_FALSE(AppBusy().IdleFlag()); // No: the operation goes on
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_EQ(rig.prompts.log.size(), 2);
    EXPECT_TRUE(AppBusy().IdleFlag()); // Yes: stop at the next check
    EXPECT_TRUE(progress.isVisible()); // the driver closes it, not the question
    progress.close();
    EXPECT_TRUE(progress.isVisible()); // no close box
    ASSERT_TRUE(rig.prompts.log[0].contains(QString::fromLatin1(kStopQuestion))) << rig.prompts.log[0].toStdString();

    progress.SetPhase(QStringLiteral("Indexing..."));
    progress.SetItem(QStringLiteral("/media/disc/a.txt"));
    progress.SetProgressMax(200);
    progress.SetProgressValue(50);
    EXPECT_EQ(progress.lblStatus->text(), QStringLiteral("Indexing..."));
    EXPECT_EQ(progress.lblProgress->text(), QStringLiteral("/media/disc/a.txt"));
    // 50 of 200 is a quarter. The bar is compared with its own maximum, so the test does not
    // depend on the scale it uses inside.
    EXPECT_EQ(progress.ProgressBar1.hWnd()->value(), progress.ProgressBar1.hWnd()->maximum() / 4);
    // Hiding it from the program works although close() was refused above; this is how the driver
    // takes the window away.
    progress.Hide();
    EXPECT_FALSE(progress.isVisible());
    AppBusy().SetBusy(false);
}

TEST(PasswordPrompts, NoTextOfAnyPromptOrTheProgressWindowIsCut)
{
    // Runs the body once for each font size. The dialogs are created inside it, so each is laid
    // out with the size being tested.
    tamso::test::AtLargerFontSizes([&](const char *size) {
        FakePrompts prompts;
        CatalogHeader header;
        frmPassNew fresh(prompts, QString(), nullptr);
        frmPassChange change(prompts, header, kKey, {}, nullptr);
        frmPassArc arc(nullptr);
        // A long path on purpose, as texts of this length are the first to be cut when the font
        // grows.
        frmVolume volume(QStringLiteral("/media/anna/BACKUP/archive of the holiday pictures.r01"), nullptr, nullptr);
        frmPassCat cat;
        cat.Setup(QStringLiteral("Holiday pictures of 2019"));
        frmInputDialog input;
        input.Setup(QStringLiteral("Please enter the new volume label."), QStringLiteral("Rename Volume Label"),
                    QStringLiteral("HOLIDAY 2019"), false, QStringLiteral("Tamsorin"));
        frmConfirmDialog confirm;
        confirm.Setup(QStringLiteral("The file already exists. Do you want to replace it?"));
        frmProgress progress(AppBusy(), nullptr);
        progress.SetPhase(QStringLiteral("Reading the disc ..."));
        progress.SetItem(QStringLiteral("Pictures/2019"));
        EXPECT_EQ(tamso::test::CutTextsOfEach({&fresh, &change, &arc, &volume, &cat, &input, &confirm, &progress}),
                  QStringList())
            << size;
    });
}

} // namespace
} // namespace tamso::testing

int main(int argc, char **argv)
{
    // Must be set before the QApplication is created, which loads its platform plugin at that
    // point. The offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed style, so that the widths and cut texts measured here don't vary with the desktop
    // the tests run on.
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    // Runs while app is still alive, since no widget may exist without a QApplication.
    return RUN_ALL_TESTS();
}
