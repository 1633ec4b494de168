/*
 * Finds help pages on disk and searches their text. Every page path is built by joining text to
 * the folder, so the constructor's trailing "/" is what keeps those paths right. Lookups go to the
 * file system on each call and nothing is cached, so pages added or removed later are noticed. A
 * search reads the contents page and then the topic pages, and matches against text stripped of
 * markup.
 */
#include "common/help_pages.h"

#include "common/message_sink.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tamso {

HelpPages::HelpPages(const QString &folder) : m_folder(folder)
{
    // An empty folder stays empty: adding "/" would turn relative page paths into paths from the
    // root.
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/'))
        m_folder += u'/';
}

QString HelpPages::DefaultFolder()
{
    return DataFolder(ProgramFolder()) + QStringLiteral("help/");
}

QString HelpPages::ContentsPage() const
{
    return m_folder + QStringLiteral("index.htm");
}

bool HelpPages::HelpAvailable(MessageSink *messages) const
{
    if (QFileInfo(ContentsPage()).isFile())
        return true;
    if (messages)
        messages->ShowError(QString::fromLatin1(kHelpUnavailableMessage) + QStringLiteral("\n\n")
                            + QStringLiteral("The help pages were not found in ") + QDir::toNativeSeparators(m_folder)
                            + QLatin1Char('.'));
    return false;
}

QString HelpPages::TopicPage(const QString &topic) const
{
    // Without a separator in the name, only "." and ".." could still lead away from "html/", so
    // they are refused by name.
    if (topic.isEmpty() || topic.contains(u'/') || topic.contains(u'\\') || topic == u"." || topic == u".."
        || topic.contains(QChar(0)))
        return {};
    QString page = m_folder + QStringLiteral("html/") + topic;
    return QFileInfo(page).isFile() ? page : QString();
}

// The words of a page without its markup; our pages use only the few
// entities below.
static QString PlainText(const QString &html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    // Tags go before the entities are decoded, otherwise a written "&lt;b&gt;" would turn into a
    // tag and vanish. The blank keeps "one<br>two" as two words.
    text.replace(tags, QStringLiteral(" "));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // "&amp;" comes last so that nothing is decoded twice: "&amp;lt;" ends as "&lt;", not "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QList<HelpPages::Hit> HelpPages::Search(const QString &words) const
{
    QList<Hit> hits;
    const QStringList wanted = words.split(u' ', Qt::SkipEmptyParts);
    // With no words the test below would hold for every page.
    if (wanted.isEmpty())
        return hits;
    QStringList pages;
    pages << ContentsPage();
    QDir topics(m_folder + QStringLiteral("html"));
    for (const QString &name : topics.entryList({QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files,
                                                QDir::Name))
        pages << topics.filePath(name);
    static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    for (const QString &page : pages) {
        QFile file(page);
        // A page that cannot be read, the contents page included, is left out without a message.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        const QString text = PlainText(html);
        bool all = true;
        for (const QString &word : wanted)
            all = all && text.contains(word, Qt::CaseInsensitive);
        if (!all)
            continue;
        // The title is taken from the raw HTML because the plain text has lost its tags; a page
        // without one is listed by its file name, "intro" for "intro.htm".
        QRegularExpressionMatch m = titleRe.match(html);
        hits.append({page, m.hasMatch() ? m.captured(1).trimmed() : QFileInfo(page).completeBaseName()});
    }
    return hits;
}

} // namespace tamso
