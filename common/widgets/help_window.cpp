#include "common/widgets/help_window.h"

#include "common/message_sink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>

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
    // The pages found take a few lines; the page shown keeps the rest.
    lstFound->setMaximumHeight(lstFound->fontMetrics().lineSpacing() * 8 + 2 * lstFound->frameWidth());

    connect(txtFind, &QLineEdit::returnPressed, this, [this] { RunSearch(); });
    connect(lstFound, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) {
                const QString page = item->data(Qt::UserRole).toString();
                if (!page.isEmpty())
                    ShowPage(page);
            });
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
    const QList<HelpPages::Hit> hits = m_pages.Search(txtFind->text());
    for (const HelpPages::Hit &hit : hits) {
        auto *item = new QListWidgetItem(hit.title, lstFound);
        item->setData(Qt::UserRole, hit.page);
    }
    if (hits.isEmpty() && !txtFind->text().trimmed().isEmpty()) {
        // Said in the list, where the pages would be; it leads nowhere.
        auto *item = new QListWidgetItem(QStringLiteral("No help page holds these words."), lstFound);
        item->setFlags(Qt::ItemIsEnabled);
    }
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize HelpWindow::WantedSize(const QRect &room) const
{
    const QFontMetrics metrics(browser->font());
    // About ninety characters a line reads well and fits the pages' lists.
    const int lineWidth = metrics.averageCharWidth() * 90;
    const std::unique_ptr<QTextDocument> page(browser->document()->clone());
    page->setTextWidth(lineWidth);
    const QMargins margins = layout()->contentsMargins();
    const int frame = 2 * browser->frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, browser);
    const int width = lineWidth + frame + scrollBar + margins.left() + margins.right();
    const int searchRow = std::max(txtFind->sizeHint().height(), txtFind->minimumSizeHint().height());
    int height = static_cast<int>(std::ceil(page->size().height())) + frame + searchRow + layout()->spacing() +
                 margins.top() + margins.bottom();
    // A short page still leaves room for the search's list of pages.
    height = std::max(height, metrics.lineSpacing() * 24);
    // The window's frame and title bar take some of the free area.
    return {std::min(width, room.width() * 9 / 10), std::min(height, room.height() * 85 / 100)};
}

HelpCalls::~HelpCalls()
{
    CloseHelp();
}

HelpWindow *HelpCalls::OpenWindow(const QString &page)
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
    m_window->ShowPage(page);
    if (made) {
        // First shown at the size of its page, on the owner's screen.
        const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen)
            m_window->resize(m_window->WantedSize(screen->availableGeometry()));
    }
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
    OpenWindow(m_pages.ContentsPage());
}

void HelpCalls::ShowHelpTopic(const QString &topic)
{
    if (!HelpAvailable())
        return;
    QString page = m_pages.TopicPage(topic);
    // A topic that is not there shows the contents rather than nothing.
    OpenWindow(page.isEmpty() ? m_pages.ContentsPage() : page);
}

void HelpCalls::ShowHelpSearch()
{
    if (!HelpAvailable())
        return;
    OpenWindow(m_pages.ContentsPage())->ShowSearch();
}

void HelpCalls::CloseHelp()
{
    if (m_window)
        m_window->close();
}

} // namespace tamso
