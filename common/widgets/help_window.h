// The help window and the help calls of the programs.
//
// Help is a set of our own HTML pages (common/help_pages.h) shown in one
// window: the contents page, a topic page by name, or the search page, where
// typed words list the pages that hold them all.
#pragma once

#include "common/help_pages.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace tamso {

class MessageSink;

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(const HelpPages &pages, QWidget *parent = nullptr);

    void ShowPage(const QString &page);
    // Shows the search box (focused) and the pages holding words.
    void ShowSearch(const QString &words = QString());

    QTextBrowser *browser;
    QLineEdit *txtFind;
    QListWidget *lstFound;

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
    HelpWindow *OpenWindow();

    HelpPages m_pages;
    MessageSink *m_messages;
    QPointer<HelpWindow> m_window;
};

} // namespace tamso
