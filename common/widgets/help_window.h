// The help window and the help calls of the programs.
//
// Help is a set of our own HTML pages (common/help_pages.h) shown in one
// window: the contents page, a topic page by name, or the search page, where
// typed words list the pages that hold them all.
#pragma once

#include "common/help_pages.h"

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace tamso {

class MessageSink;

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(const HelpPages &pages, QWidget *parent = nullptr);

    void ShowPage(const QString &page);
    // Shows the search box (focused) and the pages holding words; when no
    // page holds them the list says so.
    void ShowSearch(const QString &words = QString());

    // The size the window opens at: lines of the shown page at a
    // comfortable reading width and the page's height at that width, at the
    // running font, within the free area of the screen (room).
    QSize WantedSize(const QRect &room) const;

    QTextBrowser *browser;
    QLineEdit *txtFind;
    QListWidget *lstFound;

protected:
    // Esc closes the window, as it closes the program's dialogs.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void RunSearch();

    HelpPages m_pages;
};

class HelpCalls {
public:
    HelpCalls(const HelpPages &pages, MessageSink *messages) : m_pages(pages), m_messages(messages) {}
    ~HelpCalls();

    // True when the help pages are there; otherwise the user is told.
    bool HelpAvailable() const { return m_pages.HelpAvailable(m_messages); }
    void ShowHelpContents();
    void ShowHelpTopic(const QString &topic);
    void ShowHelpSearch();
    // Closes the help window when one was opened.
    void CloseHelp();

    HelpWindow *Window() const { return m_window; }

private:
    // The help window showing page, made (and sized to it) when needed.
    HelpWindow *OpenWindow(const QString &page);

    HelpPages m_pages;
    MessageSink *m_messages;
    QPointer<HelpWindow> m_window;
};

} // namespace tamso
