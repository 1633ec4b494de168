// The help pages: our own HTML pages in the data folder's "help/" folder,
// "index.htm" as the contents page and the topic pages in "help/html/".
// The help window (common/widgets/help_window.h) shows them; this part only
// finds pages and searches their text, so it is tested without windows.
#pragma once

#include <QString>
#include <QStringList>

namespace tamso {

class MessageSink;

inline constexpr char kHelpUnavailableMessage[] = "Unable to initialize the help system.";

// Topic pages the program asks for by name.
inline constexpr char kHelpTopicSupport[] = "support_questions.htm";
inline constexpr char kHelpTopicCredits[] = "intro_credits.htm";
inline constexpr char kHelpTopicLicence[] = "info_eula.htm";

class HelpPages {
public:
    // folder: the help folder, with or without trailing "/".
    explicit HelpPages(const QString &folder);
    // The help folder of an installation: the data folder's "help/".
    static QString DefaultFolder();

    const QString &Folder() const { return m_folder; }

    // True when the contents page is there; otherwise messages (when given)
    // gets an error naming the folder, and the result is false.
    bool HelpAvailable(MessageSink *messages) const;

    QString ContentsPage() const;
    // The page of a topic file name; "" for a name that is not a plain file
    // name (a topic never reaches outside the help folder) or that is
    // missing.
    QString TopicPage(const QString &topic) const;

    struct Hit {
        QString page;  // full path
        QString title; // the page's <title>
    };
    // The pages whose text (tags left out) holds every word of words, any
    // case, in the order of their file names.
    QList<Hit> Search(const QString &words) const;

private:
    QString m_folder; // with trailing "/"
};

} // namespace tamso
