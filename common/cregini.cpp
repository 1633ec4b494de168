#include "common/cregini.h"

#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>

namespace tamso {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView TrimBlanks(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && IsBlank(bytes[begin]))
        ++begin;
    while (end > begin && IsBlank(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

QString Decode(QByteArrayView bytes)
{
    return DecodeRecordText(std::string_view(bytes.data(), size_t(bytes.size())));
}

bool SameName(QByteArrayView stored, QStringView wanted)
{
    return Decode(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

enum class LineKind { Blank, Comment, Section, Key, Other };

// One line of the file: [begin, end) is its text without the line end;
// next is where the following line starts.
struct IniLine {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    LineKind kind = LineKind::Blank;
    QByteArrayView name;   // section name or key
    QByteArrayView value;  // value of a key line
};

class IniLines {
public:
    // A UTF-8 byte-order mark left by an editor is not part of the first line.
    explicit IniLines(QByteArrayView text) : m_text(text), m_pos(text.startsWith("\xEF\xBB\xBF") ? 3 : 0) {}

    bool Next(IniLine &line)
    {
        if (m_pos >= m_text.size())
            return false;
        line = IniLine();
        line.begin = m_pos;
        const qsizetype nl = m_text.indexOf('\n', m_pos);
        line.next = nl < 0 ? m_text.size() : nl + 1;
        line.end = nl < 0 ? m_text.size() : nl;
        // A CR ends a line also when the file stops right after it.
        if (line.end > line.begin && m_text[line.end - 1] == '\r')
            --line.end;
        m_pos = line.next;
        Classify(line);
        return true;
    }

private:
    void Classify(IniLine &line) const
    {
        const QByteArrayView body = TrimBlanks(m_text.sliced(line.begin, line.end - line.begin));
        if (body.isEmpty()) {
            line.kind = LineKind::Blank;
        } else if (body[0] == ';') {
            line.kind = LineKind::Comment;
        } else if (body[0] == '[') {
            line.kind = LineKind::Section;
            QByteArrayView name = body.sliced(1);
            const qsizetype close = name.indexOf(']');
            if (close >= 0)
                name = name.first(close);
            line.name = TrimBlanks(name);
        } else if (const qsizetype eq = body.indexOf('='); eq >= 0) {
            line.kind = LineKind::Key;
            line.name = TrimBlanks(body.first(eq));
            line.value = TrimBlanks(body.sliced(eq + 1));
        } else {
            line.kind = LineKind::Other;
        }
    }

    QByteArrayView m_text;
    qsizetype m_pos;
};

// What must follow text before a new line can be added: nothing after a
// line end, the LF that completes a CR, else a whole line end.
QByteArray Terminator(QByteArrayView text, const QByteArray &eol)
{
    if (text.isEmpty() || text.endsWith('\n'))
        return QByteArray();
    return text.endsWith('\r') ? QByteArray("\n") : eol;
}

bool HasLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Names that would not read back as themselves are refused.
bool IsStorableSection(QStringView section)
{
    return !HasLineBreak(section) && !section.contains(u']') && !section.contains(QChar(u'\0'));
}

bool IsStorableKey(QStringView key)
{
    return !key.isEmpty() && !HasLineBreak(key) && !key.contains(u'=') && !key.contains(QChar(u'\0'))
        && !key.startsWith(u';') && !key.startsWith(u'[');
}

QStringView TrimmedName(QStringView name)
{
    return name.trimmed();
}

} // namespace

std::optional<QString> ReadIniValue(QByteArrayView text, QStringView section, QStringView key)
{
    section = TrimmedName(section);
    key = TrimmedName(key);
    if (key.isEmpty())
        return std::nullopt;
    IniLines lines(text);
    IniLine line;
    bool inSection = false;
    bool seenSection = false;
    while (lines.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                return std::nullopt; // only the first matching section counts
            inSection = !seenSection && SameName(line.name, section);
            seenSection = seenSection || inSection;
            continue;
        }
        if (!inSection || line.kind != LineKind::Key || !SameName(line.name, key))
            continue;
        QByteArrayView value = line.value;
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.sliced(1, value.size() - 2);
        // A value ends at a NUL byte, as it always has in fixed buffers.
        const qsizetype nul = value.indexOf('\0');
        if (nul >= 0)
            value = value.first(nul);
        return Decode(value);
    }
    return std::nullopt;
}

std::optional<QByteArray> WriteIniValue(QByteArrayView text, QStringView section, QStringView key,
                                        QStringView value)
{
    section = TrimmedName(section);
    key = TrimmedName(key);
    if (!IsStorableSection(section) || !IsStorableKey(key) || HasLineBreak(value))
        return std::nullopt;
    if (const qsizetype nul = value.indexOf(QChar(u'\0')); nul >= 0)
        value = value.first(nul);

    const qsizetype firstNl = text.indexOf('\n');
    const QByteArray eol = (firstNl < 0 || (firstNl > 0 && text[firstNl - 1] == '\r')) ? QByteArray("\r\n")
                                                                                       : QByteArray("\n");
    // A value that reading would change, one with blanks at an end or one
    // between a pair of quotes, goes between double quotes, which reading
    // takes off again: a folder whose name ends in a blank comes back whole.
    QByteArray stored = value.toUtf8();
    const bool blankEnd = !stored.isEmpty() && (IsBlank(stored.front()) || IsBlank(stored.back()));
    const bool quoted =
        stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'') && stored.back() == stored.front();
    if (blankEnd || quoted)
        stored = '"' + stored + '"';
    const QByteArray entry = key.toUtf8() + '=' + stored;

    // Find the first matching section, the key inside it, and the end of its
    // last non-blank line (where a new key goes).
    IniLines lines(text);
    IniLine line;
    bool inSection = false;
    bool found = false;
    qsizetype insertAt = -1;
    while (lines.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            if (!found && SameName(line.name, section)) {
                inSection = found = true;
                insertAt = line.next;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (line.kind == LineKind::Key && SameName(line.name, key)) {
            QByteArray out;
            out.reserve(text.size() + entry.size());
            out.append(text.first(line.begin)).append(entry).append(text.sliced(line.end));
            return out;
        }
        if (line.kind != LineKind::Blank)
            insertAt = line.next;
    }

    QByteArray out;
    out.reserve(text.size() + section.size() + entry.size() + 8);
    if (found) {
        out.append(text.first(insertAt)).append(Terminator(text.first(insertAt), eol));
        out.append(entry).append(eol).append(text.sliced(insertAt));
        return out;
    }
    out.append(text).append(Terminator(text, eol));
    out.append('[').append(section.toUtf8()).append(']').append(eol);
    out.append(entry).append(eol);
    return out;
}

QString cRegINI::GetINI(const QString &key, const QString &defaultValue) const
{
    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray text = file.readAll();
    return ReadIniValue(text, m_appName, key).value_or(defaultValue);
}

bool cRegINI::SetINI(const QString &key, const QString &value)
{
    if (m_fileName.isEmpty())
        return false;
    QByteArray text;
    const QFileInfo info(m_fileName);
    if (info.exists()) {
        // Replacing the file through a new one would also replace a file the
        // user made read-only; refuse as a write in place would.
        if (!info.isFile() || !info.isWritable())
            return false;
        QFile file(m_fileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        text = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
    }
    const std::optional<QByteArray> updated = WriteIniValue(text, m_appName, key, value);
    if (!updated)
        return false;
    return WriteWholeFile(m_fileName, {*updated});
}

QString cRegINI::MakePath(QStringView drive, QStringView subfolder, PathStyle style)
{
    const QChar sep = Separator(style);
    while (drive.endsWith(sep))
        drive.chop(1);
    while (subfolder.startsWith(sep))
        subfolder = subfolder.sliced(1);
    return drive.toString() + sep + subfolder.toString();
}

} // namespace tamso
