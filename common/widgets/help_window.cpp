#include "common/widgets/help_window.h"

#include "common/message_sink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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
    if (!m_window)
        m_window = new HelpWindow(m_pages);
    m_window->show();
    m_window->raise();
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
