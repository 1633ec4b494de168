#include "common/widgets/help_window.h"

#include "common/message_sink.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tamso {

HelpWindow::HelpWindow(const HelpPages &pages, QWidget *parent) : QWidget(parent, Qt::Window), m_pages(pages)
{
    setWindowTitle(QStringLiteral("Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    browser = new QTextBrowser(this);
    browser->setOpenLinks(true);
    browser->setOpenExternalLinks(false);
    browser->setSearchPaths({m_pages.Folder(), m_pages.Folder() + QStringLiteral("html/")});
    txtFind = new QLineEdit(this);
    txtFind->setPlaceholderText(QStringLiteral("Words to find"));
    lstFound = new QListWidget(this);
    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("Search:"), this));
    find->addWidget(txtFind, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addWidget(lstFound);
    layout->addWidget(browser, 1);
    lstFound->hide();
    resize(640, 520);

    connect(txtFind, &QLineEdit::returnPressed, this, [this] { RunSearch(); });
    connect(lstFound, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { ShowPage(item->data(Qt::UserRole).toString()); });
}

void HelpWindow::ShowPage(const QString &page)
{
    browser->setSource(QUrl::fromLocalFile(page));
}

void HelpWindow::ShowSearch(const QString &words)
{
    lstFound->show();
    txtFind->setText(words);
    txtFind->setFocus();
    if (!words.isEmpty())
        RunSearch();
}

void HelpWindow::RunSearch()
{
    lstFound->clear();
    lstFound->show();
    for (const HelpPages::Hit &hit : m_pages.Search(txtFind->text())) {
        auto *item = new QListWidgetItem(hit.title, lstFound);
        item->setData(Qt::UserRole, hit.page);
    }
}

HelpCalls::~HelpCalls()
{
    CloseHelp();
}

HelpWindow *HelpCalls::OpenWindow()
{
    // Help is asked for from the window the user works in, often a modal
    // dialog's Help button: the help window belongs to that window, so that
    // it stands above it and takes input while the dialog stays open.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (owner)
        owner = owner->window();
    const bool made = !m_window;
    if (made)
        m_window = new HelpWindow(m_pages);
    if (owner && owner != m_window) {
        m_window->winId(); // the window handle the owner is set on
        if (QWindow *handle = m_window->windowHandle())
            handle->setTransientParent(owner->windowHandle());
        if (made) {
            // First shown over its owner, inside the screen.
            QRect frame(QPoint(), m_window->size());
            frame.moveCenter(owner->frameGeometry().center());
            if (const QScreen *screen = owner->screen()) {
                const QRect room = screen->availableGeometry();
                frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() - frame.width())));
                frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() - frame.height())));
            }
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

void HelpCalls::ShowHelpContents()
{
    if (!HelpAvailable())
        return;
    OpenWindow()->ShowPage(m_pages.ContentsPage());
}

void HelpCalls::ShowHelpTopic(const QString &topic)
{
    if (!HelpAvailable())
        return;
    QString page = m_pages.TopicPage(topic);
    // A topic that is not there shows the contents rather than nothing.
    OpenWindow()->ShowPage(page.isEmpty() ? m_pages.ContentsPage() : page);
}

void HelpCalls::ShowHelpSearch()
{
    if (!HelpAvailable())
        return;
    HelpWindow *window = OpenWindow();
    window->ShowPage(m_pages.ContentsPage());
    window->ShowSearch();
}

void HelpCalls::CloseHelp()
{
    if (m_window)
        m_window->close();
}

} // namespace tamso
