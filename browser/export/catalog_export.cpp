/*
 * Renders a catalog as plain text, a semicolon-separated table, RTF or HTML and writes it to a
 * device or a file. The two public write functions build a Writer, whose Run picks a layout; the
 * layout writes its opening lines to an ExportStream and leaves the folders and files to Contents.
 * Contents walks the catalog in one pass or, for a file target, may have helper threads render
 * parts of it that go out in order. A failed write is remembered in the stream, so the layouts run
 * on unchecked and Finish gives the verdict.
 */
#include "browser/export/catalog_export.h"

#include "catalog/catalog_store.h"
#include "catalog/ole_date.h"
#include "catalog/search_query.h"
#include "catalog/text_wrap.h"
#include "common/size_text.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "scan/views/list_texts.h"
#include "scan/volumes/drive_info.h"

#include <QBuffer>
#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tamso {

namespace {

// Chooses what happens to a text on its way out. None and Html write UTF-8, Html also replacing
// the three markup characters; Rtf keeps the output pure ASCII by turning each UTF-16 unit from
// 0x80 up into a numeric escape.
enum class Escape { None, Html, Rtf };

// Renders into a buffer and hands it to the device a megabyte at a time.
class ExportStream
{
public:
    explicit ExportStream(QIODevice &device) : device_(&device), buffer_(new char[kCapacity]) {}
    // A file gets its blocks on a thread of its own, filled and written by
    // turns in two buffers.
    explicit ExportStream(WholeFileWriter &file)
        : file_(&file), buffer_(new char[kCapacity]), spare_(new char[kCapacity]),
          blocks_(std::make_unique<WholeFileBlockWriter>(file))
    {
    }
    // Renders into memory: each flush appends to the string set by
    // CollectInto.
    explicit ExportStream(std::string &collect) : collect_(&collect), buffer_(new char[kCapacity]) {}
    // Switches the target string, so one stream can render many parts in turn. Call it with the
    // buffer flushed: bytes still waiting there would go to the new string.
    void CollectInto(std::string &collect) { collect_ = &collect; }
    // True when a part rendered elsewhere may be handed over whole (and
    // kept until the next hand-over or Finish).
    bool TakesParts() const { return blocks_ != nullptr; }

    void Ascii(std::string_view text) { Ascii(text.data(), qsizetype(text.size())); }
    // Copies bytes as they are, without escaping or checking, so they must already be in the
    // output's encoding. Nearly every write passes here, which is why only the test and the copy
    // are inline and the full-buffer case is kept out of line.
    Q_ALWAYS_INLINE void Ascii(const char *text, qsizetype length)
    {
        if (used_ + length <= kCapacity) [[likely]] {
            if (length) // an empty view may have no data
                std::memcpy(buffer_.get() + used_, text, size_t(length));
            used_ += length;
            return;
        }
        AsciiAfterFlush(text, length);
    }
    Q_NEVER_INLINE void AsciiAfterFlush(const char *text, qsizetype length)
    {
        if (!Flush())
            return;
        // After the flush the buffer is empty, so anything up to kCapacity fits below. A longer
        // text skips the buffer, and the flush before it keeps the order of the output.
        if (length > kCapacity) { // a single very long text: hand it over as it is
            WriteBlock(text, length);
            return;
        }
        std::memcpy(buffer_.get() + used_, text, size_t(length));
        used_ += length;
    }
    // A count of zero or less writes nothing.
    void Blanks(qsizetype count)
    {
        while (count > 0) {
            static constexpr char kBlanks[] = "                                        ";
            const qsizetype n = std::min<qsizetype>(count, sizeof kBlanks - 1);
            Ascii(kBlanks, n);
            count -= n;
        }
    }

    // Encodes in chunks: before each chunk it makes room for the worst case, so the inner loop can
    // write through a bare pointer without testing the space for each character. used_ is brought
    // up to date only at the end of a chunk.
    void Text(QStringView text, Escape escape = Escape::None)
    {
        // At most 9 bytes come of one UTF-16 unit (an RTF escape).
        constexpr qsizetype kWorst = 9;
        const char16_t *p = text.utf16();
        const char16_t *end = p + text.size();
        while (p != end) {
            // The chunk is kept to a block's worth of worst-case output, so after a flush it fits
            // into the empty buffer.
            const qsizetype chunk = std::min<qsizetype>(end - p, kBlock / kWorst);
            if (used_ + chunk * kWorst > kCapacity && !Flush())
                return;
            char *out = buffer_.get() + used_;
            const char16_t *stop = p + chunk;
            while (p != stop) {
                const char16_t c = *p++;
                if (c < 0x80) {
                    if (escape == Escape::Html && (c == u'&' || c == u'<' || c == u'>')) {
                        const char *ref = c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : "&gt;";
                        const size_t n = std::strlen(ref);
                        std::memcpy(out, ref, n);
                        out += n;
                    } else if (escape == Escape::Rtf && (c == u'\\' || c == u'{' || c == u'}')) {
                        *out++ = '\\';
                        *out++ = char(c);
                    } else {
                        *out++ = char(c);
                    }
                    continue;
                }
                if (escape == Escape::Rtf) {
                    // \uc1 is in force: one fallback character follows.
                    out += std::snprintf(out, kWorst + 1, "\\u%d?", int(int16_t(c)));
                    continue;
                }
                char32_t code = c;
                if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p)) {
                    code = QChar::surrogateToUcs4(c, *p++);
                    // Taking the pair's second half may carry p one past stop. Moving stop along
                    // lets the loop end on its != test; the pair makes only 4 bytes, well within
                    // what was reserved even for a chunk of one unit.
                    if (p > stop)
                        stop = p; // the pair straddled the chunk's end
                } else if (QChar::isSurrogate(c)) {
                    // A surrogate without its partner has no UTF-8 form, so the replacement
                    // character is written instead, as EF BF BD.
                    code = 0xFFFD;
                }
                out = AppendUtf8(out, code);
            }
            used_ = out - buffer_.get();
        }
    }

    // Text already in UTF-8 with the HTML escapes, or ASCII text with RTF's
    // (a backslash before each \, { and }; RTF takes other characters through
    // Text, as the text's characters).
    void Utf8(std::string_view bytes, Escape escape)
    {
        // Copies the stretches between special characters whole and replaces only the specials, so
        // a{b comes out as a\{b in RTF. Looking at single bytes is enough, because every byte of a
        // multi-byte UTF-8 character is 0x80 or more and can't be mistaken for one of the ASCII
        // specials.
        const char *p = bytes.data();
        const char *const end = p + bytes.size();
        if (escape == Escape::None) {
            Ascii(p, end - p);
            return;
        }
        const bool html = escape == Escape::Html;
        auto special = [html](char c) {
            return html ? c == '&' || c == '<' || c == '>' : c == '\\' || c == '{' || c == '}';
        };
        while (p != end) {
            const char *stop = p;
            while (stop != end && !special(*stop))
                ++stop;
            Ascii(p, stop - p);
            if (stop == end)
                break;
            if (html) {
                Ascii(*stop == '&' ? "&amp;" : *stop == '<' ? "&lt;" : "&gt;");
            } else {
                const char escaped[2] = {'\\', *stop};
                Ascii(escaped, 2);
            }
            p = stop + 1;
        }
    }

    // A table field from bytes already in UTF-8: quoted, with its quotes
    // doubled, only when it holds the separator, a quote or a line break.
    void CsvField(std::string_view bytes)
    {
        // A first scan decides whether quotes are needed at all, since most of the work can be
        // saved when they are not. With quotes, each stretch is copied up to and including a
        // quote, followed by one more: a;b"c becomes "a;b""c".
        const char *p = bytes.data();
        const char *const end = p + bytes.size();
        const char *special = p;
        while (special != end && !IsCsvSpecial(*special))
            ++special;
        if (special == end) {
            Ascii(p, end - p);
            return;
        }
        Ascii("\"", 1);
        while (p != end) {
            const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
            const char *stop = quote ? quote + 1 : end;
            Ascii(p, stop - p);
            if (quote)
                Ascii("\"", 1);
            p = stop;
        }
        Ascii("\"", 1);
    }
    static bool IsCsvSpecial(char c) { return c == ';' || c == '"' || c == '\n' || c == '\r'; }

    Q_ALWAYS_INLINE void Line()
    {
        Ascii("\r\n", 2);
        // Regular flushes happen here, at the end of a line once a full block has gathered. The
        // room between kBlock and kCapacity takes the rest of the line that crosses the mark;
        // longer overruns are caught by Ascii and Text.
        if (used_ >= kBlock) [[unlikely]]
            Flush();
    }
    void Line(std::string_view text)
    {
        Ascii(text);
        Line();
    }
    void Line(QStringView text, Escape escape = Escape::None)
    {
        Text(text, escape);
        Line();
    }

    // Empties the buffer into whichever target is set and returns false once any write has failed.
    // After a failure it does nothing more, so later output is dropped and the first error text is
    // kept.
    bool Flush()
    {
        if (failed_)
            return false;
        if (collect_) {
            collect_->append(buffer_.get(), size_t(used_));
        } else if (blocks_ && used_) {
            // The buffer just handed over is being written by the file's thread and must not
            // change, so filling goes on in the other one.
            if (blocks_->Hand(QByteArrayView(buffer_.get(), used_)))
                std::swap(buffer_, spare_);
            else
                Fail();
        } else if (used_ && !WriteBlock(buffer_.get(), used_)) {
            failed_ = true;
        }
        used_ = 0;
        return !failed_;
    }
    // Flushes, then hands bytes rendered elsewhere to the file's thread as
    // they are: they must stay as they are until the next hand-over or
    // Finish, by which time they are written.
    bool Part(std::string_view bytes)
    {
        // What this stream has rendered itself comes before the part in the document, so it has to
        // leave first. Call this only when TakesParts is true, as blocks_ is used without a test.
        if (!Flush())
            return false;
        if (!bytes.empty() && !blocks_->Hand(QByteArrayView(bytes.data(), qsizetype(bytes.size()))))
            return Fail();
        return true;
    }
    // Flushes and waits until everything is written.
    bool Finish()
    {
        // The flush hands over the last, partly filled block; only then can waiting for the thread
        // cover everything. For a device or a string the flush alone does the work. A second call
        // is harmless: the buffer is empty and the earlier result is returned again.
        if (Flush() && blocks_ && !blocks_->Finish())
            Fail();
        return !failed_;
    }
    const QString &Error() const { return error_; }

private:
    // kBlock is the amount gathered before a flush, 1 MiB, and kCapacity adds 64 KiB so that a
    // line can usually be completed beyond that mark without another flush.
    static constexpr qsizetype kBlock = 1 << 20;
    static constexpr qsizetype kCapacity = kBlock + (64 << 10);

    // Files are written through their descriptor, so that the system's
    // reason for a refused write ("No space left on device", "File too
    // large") reaches the user.
    bool WriteBlock(const char *p, qsizetype left)
    {
        if (failed_)
            return false;
        if (collect_) {
            collect_->append(p, size_t(left));
            return true;
        }
        if (file_) {
            // Blocks already handed over may still be on their way. Waiting for them keeps this
            // direct write behind them in the file.
            if (blocks_ && !blocks_->Finish())
                return Fail();
            if (file_->Write(QByteArrayView(p, left)))
                return true;
            return Fail();
        }
        // A QFileDevice gives its descriptor; another device, such as the QBuffer used for small
        // pieces here, has none and goes through QIODevice::write, where a short write counts as a
        // failure.
        auto *file = qobject_cast<QFileDevice *>(device_);
        const int fd = file ? file->handle() : -1;
        if (fd < 0) {
            if (device_->write(p, left) == left)
                return true;
            error_ = device_->errorString();
            return !(failed_ = true);
        }
        // The system may accept only part of the bytes, so the loop goes on from where the last
        // write stopped. A write broken off by a signal is repeated. A result of 0 is reported as
        // EIO, since repeating it could go on forever.
        while (left > 0) {
            const ssize_t n = ::write(fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error_ = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
                return !(failed_ = true);
            }
            p += n;
            left -= n;
        }
        return true;
    }

    // Takes the reason from the file writer, so it serves only a stream built on a
    // WholeFileWriter; failures of a plain device set error_ where they happen. It returns false
    // so that callers can return its result.
    bool Fail()
    {
        error_ = file_->ErrorText();
        failed_ = true;
        return false;
    }

    // Writes the two, three or four bytes of a code point and returns the new end. The code must
    // be 0x80 or more, because there is no one-byte case; Text writes ASCII itself. For example
    // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    static char *AppendUtf8(char *out, char32_t code)
    {
        if (code < 0x800) {
            *out++ = char(0xC0 | (code >> 6));
            *out++ = char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *out++ = char(0xE0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        } else {
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        }
        return out;
    }

    // Each constructor sets one of these three targets and the others stay null; Flush and
    // WriteBlock find the way out by testing them.
    QIODevice *device_ = nullptr;
    WholeFileWriter *file_ = nullptr;
    std::string *collect_ = nullptr;
    // Members are destroyed in the reverse of their order here, so the two buffers must stay
    // declared ahead of blocks_, whose thread may be reading one of them.
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<char[]> spare_;                // written while buffer_ fills
    std::unique_ptr<WholeFileBlockWriter> blocks_; // ends before the buffers
    qsizetype used_ = 0;
    QString error_;
    bool failed_ = false;
};

// Grouped numbers without a QString per value where the locale groups by
// threes (nearly all do); other locales go through QLocale.
class NumberText
{
public:
    // Tries the locale on one number to learn how it groups. 1,234,567 matches the expected
    // pattern, while 12,34,567 or digits other than ASCII do not and leave threes_ false. If the
    // locale omits separators, the separator is cleared and the plain 1234567 matches too.
    explicit NumberText(const QLocale &locale) : locale_(locale)
    {
        separator_ = locale.groupSeparator();
        if (locale.numberOptions() & QLocale::OmitGroupSeparator)
            separator_.clear();
        threes_ = locale.toString(qulonglong(1234567)) ==
                  QStringLiteral("1") + separator_ + QStringLiteral("234") + separator_ + QStringLiteral("567");
        // The separator as written, without and with the HTML escapes.
        for (const Escape escape : {Escape::None, Escape::Html}) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            ExportStream stream(buffer);
            // Running the separator through a small stream gives the very bytes Text would write,
            // which Write can then copy directly for each number.
            stream.Text(separator_, escape);
            stream.Flush();
            separatorBytes_[escape == Escape::Html] = bytes.toStdString();
        }
    }

    void Write(ExportStream &out, uint64_t value, Escape escape) const
    {
        // Zero is written as nothing, in step with GroupedNumberText, so a size of 0 leaves just
        // the word that the caller adds after it.
        if (value == 0)
            return;
        if (!threes_) {
            out.Text(locale_.toString(qulonglong(value)), escape);
            return;
        }
        char digits[24];
        int n = 0;
        while (value) {
            // Digits are gathered from the last to the first, so the loops below read the array
            // backwards. With n digits still to come, a separator is due when n is a multiple of
            // three: for 1234567 it follows the 1 (n is 6) and the 4 (n is 3), but not the 7 (n is
            // 0).
            digits[n++] = char('0' + value % 10);
            value /= 10;
        }
        const std::string &separator = separatorBytes_[escape == Escape::Html];
        // RTF needs the separator as characters, because one outside ASCII, such as a no-break
        // space, has to become a numeric escape. A separator longer than the local array allows
        // for takes this slower way as well.
        if (escape == Escape::Rtf || separator.size() > kMostSeparator) {
            while (n) {
                out.Ascii(&digits[--n], 1);
                if (n && n % 3 == 0)
                    out.Text(separator_, escape);
            }
            return;
        }
        // Put together first: at most 20 digits and six separators.
        char text[24 + 6 * kMostSeparator];
        char *p = text;
        while (n) {
            *p++ = digits[--n];
            if (n && n % 3 == 0) {
                std::memcpy(p, separator.data(), separator.size());
                p += separator.size();
            }
        }
        out.Ascii(text, p - text);
    }

private:
    static constexpr std::size_t kMostSeparator = 32;

    QLocale locale_;
    QString separator_;
    std::string separatorBytes_[2]; // as written without escapes, and in HTML
    bool threes_ = false;
};

// The fixed texts that introduce one detail in each of the four formats. They are written without
// escaping, so each must already be in its format's own form, as the &gt; in the HTML texts is.
struct DetailLabels {
    std::string_view text;
    std::string_view csv;
    std::string_view rtf;
    std::string_view html;
};

// Indexed by the value of ExportDetail, so the rows must keep the order of that enum. The table
// headings carry their leading semicolon, and the HTML texts start with the line break that sets
// them off from the detail before.
constexpr DetailLabels kLabels[kExportDetailCount] = {
    {"", "NAME", "", ""},
    {"File Size:", ";SIZE", " > File Size : ", "<br>&gt; File Size : "},
    {"Date modified:", ";DATE", " > Date Modified : ", "<br>&gt; Date Modified : "},
    {"Comment:", ";COMMENT", " > Comment : ", "<br>&gt; Comment : "},
    {"Date Picture Taken:", ";DATE PICTURE", " > Date Picture Taken : ", "<br>&gt; Date Picture Taken : "},
    {"Dimensions:", ";DIMENSIONS", " > Dimensions : ", "<br>&gt; Dimension : "},
    {"Duration:", ";DURATION", " > Duration : ", "<br>&gt; Duration : "},
    {"Title:", ";TITLE", " > Title : ", "<br>&gt; Title : "},
    {"Artist:", ";ARTIST", " > Artist : ", "<br>&gt; Artis : "},
    {"Album:", ";ALBUM", " > Album : ", "<br>&gt; Album : "},
};

// Gives a detail that an entry keeps as plain text. Size and date have no case of their own and
// would yield the name, so FileString deals with the size beforehand and the format writers deal
// with the date.
const QString &StoredText(const FileEntry &file, int detail)
{
    switch (static_cast<ExportDetail>(detail)) {
    case ExportDetail::Comment: return file.comment;
    case ExportDetail::PictureDate: return file.pictureDate;
    case ExportDetail::Dimensions: return file.dimensions;
    case ExportDetail::Duration: return file.duration;
    case ExportDetail::Title: return file.title;
    case ExportDetail::Artist: return file.artist;
    case ExportDetail::Album: return file.album;
    default: return file.name;
    }
}

constexpr char kDashes[] = "--------------------------------------------------------------------------------";
constexpr qsizetype kValueColumn = 34; // the value starts at the 35th character

// The path style is judged by the first folder alone: a leading slash means slashes throughout. A
// catalog without folders gets the backslash. The result is used only to choose where long paths
// may be broken.
QChar PathSeparator(const CatalogRecord &catalog)
{
    if (catalog.FolderCount() > 0 && catalog.FolderPath(0).startsWith(u'/'))
        return u'/';
    return u'\\';
}

// Everything the four writers share about one run.
class Writer
{
public:
    // The type of the sink selects the ExportStream constructor: a device, a WholeFileWriter or a
    // string. The catalog, flags and context are kept by reference and must outlive the writer.
    template <typename Sink>
    Writer(const CatalogRecord &catalog, const ExportDetailFlags &flags, const ExportContext &context, Sink &sink)
        : catalog_(catalog), flags_(flags), context_(context), out_(sink), numbers_(context.locale),
          dates_(context.locale)
    {
    }

    const QString &Error() const { return out_.Error(); }

    // The layouts return nothing, as errors gather in the stream. Finish flushes the remainder and
    // tells whether every write succeeded.
    bool Run(ExportFormat format)
    {
        switch (format) {
        case ExportFormat::Text: WriteText(); break;
        case ExportFormat::Csv: WriteCsv(); break;
        case ExportFormat::Rtf: WriteRtf(); break;
        case ExportFormat::Html: WriteHtml(); break;
        }
        return out_.Finish();
    }

private:
    // A file as the writers read it: by its number in a compact catalog,
    // whose stored bytes are written without decoding them where they are
    // already the UTF-8 written, or by its entry.
    struct StoredFile {
        // Views in the order of TextIndex: name, size, then comment to album. The date is a number
        // and has its own field.
        std::string_view texts[9];
        double date = 0;
    };
    struct FileRef {
        // Three cases occur. entry is set for an expanded or decoded folder; stored is set when
        // the record's bytes could be read; with neither, the texts are fetched from store_ by
        // number. ForEachFolder reuses one StoredFile for the whole folder, so a reference is good
        // only during the visit it is passed to.
        uint32_t number = 0;
        const FileEntry *entry = nullptr;
        const StoredFile *stored = nullptr; // the stored texts, read in one walk
    };

    // Where a stretch of the contents starts or ends: a folder, and the
    // number of a file in it (a stretch that starts at file 0 starts with
    // the folder's own lines).
    struct Place {
        int folder = 0;
        int file = 0;
    };
    // One past the last folder, at file 0. As the end of a stretch it takes in every folder
    // completely.
    Place End() const { return Place{catalog_.FolderCount(), 0}; }
    int FolderFiles(int k) const
    {
        if (const CatalogStore *store = catalog_.folders.Compact())
            return store->FileCount(k);
        return int((*catalog_.folders.Expanded())[std::size_t(k)].files.size());
    }

    // Calls begin(path, files, opens) for each folder of the stretch
    // from..to (files: the folder's number of files; opens: the stretch
    // starts at the folder's first file), then visit(file, i) for each of
    // its files in the stretch, i being the file's number in its folder;
    // all in stored order.
    template <typename Begin, typename Visit>
    void ForEachFolder(Place from, Place to, Begin &&begin, Visit &&visit)
    {
        // The end is exclusive. A stretch from folder 2, file 100 to folder 4, file 0 covers
        // folder 2 from its file 100 and all of folder 3, but doesn't call begin for folder 4.
        // begin is called even for a folder without files and for one entered in the middle, where
        // opens is false.
        const CatalogStore *store = catalog_.folders.Compact();
        const std::vector<FolderEntry> *expanded = catalog_.folders.Expanded();
        for (int k = from.folder; k < to.folder || (k == to.folder && to.file > 0); ++k) {
            const int first = k == from.folder ? from.file : 0;
            // A store that is still appending is not read by record bytes; its folders go the
            // decoded way below, like those of a catalog held as entries.
            if (store && !store->appending()) {
                // Set before begin and visit run, because RawText, FileString and FileDate read
                // the file through store_. The entry branch clears it, and those methods then use
                // the entry instead.
                store_ = store;
                const int files = store->FileCount(k);
                const int end = k == to.folder ? to.file : files;
                begin(store->FolderPath(k), files, first == 0);
                const uint32_t firstNumber = store->FirstFile(k);
                StoredFile stored;
                for (int i = first; i < end; ++i) {
                    const uint32_t number = firstNumber + uint32_t(i);
                    const bool read = store->FileRecordBytes(number, stored.texts, stored.date);
                    visit(FileRef{number, nullptr, read ? &stored : nullptr}, i);
                }
                continue;
            }
            store_ = nullptr;
            FolderEntry decoded;
            // Only one folder is decoded at a time and it is dropped after its visits, so memory
            // stays bound to the largest folder and not to the catalog.
            if (!expanded)
                decoded = DecodedFolder(catalog_, k);
            const FolderEntry &folder = expanded ? (*expanded)[std::size_t(k)] : decoded;
            const int end = k == to.folder ? to.file : int(folder.files.size());
            begin(folder.path, int(folder.files.size()), first == 0);
            for (int i = first; i < end; ++i)
                visit(FileRef{0, &folder.files[std::size_t(i)]}, i);
        }
    }

    // The folders and files of the document, in the format's own form.
    void Contents(ExportFormat format)
    {
        // RenderInParts returns true once it has taken the job, even if writing then failed, so
        // the contents are never rendered a second time here.
        if (!RenderInParts(format))
            RenderStretch(format, Place{}, End());
    }
    void RenderStretch(ExportFormat format, Place from, Place to)
    {
        switch (format) {
        case ExportFormat::Text: TextFolders(from, to); break;
        case ExportFormat::Csv: CsvFolders(from, to); break;
        case ExportFormat::Html: HtmlFolders(from, to); break;
        case ExportFormat::Rtf: RtfFolders(from, to); break;
        }
    }

    // Where each part of the contents starts, then the end: parts of about
    // kPartFiles files, a folder's own lines counted as one file.
    std::vector<Place> PartStarts() const
    {
        // Cuts may fall inside a folder. With a first folder of 5000 files, its own lines weigh 1,
        // so the first part takes 2047 files and the second 2048, giving starts at files 0, 2047
        // and 4095; the remaining 905 files share their part with the folders that follow.
        std::vector<Place> starts{Place{}};
        const int folders = catalog_.FolderCount();
        int weight = 0;
        for (int k = 0; k < folders; ++k) {
            ++weight;
            int at = 0;
            int left = FolderFiles(k);
            while (weight + left > kPartFiles) {
                // When the part is already full, weight can stand at kPartFiles + 1 because of
                // this folder's own lines. The min then makes take 0 and the cut falls at file 0,
                // so the folder's heading moves to the new part together with its files.
                const int take = kPartFiles - std::min(weight, kPartFiles);
                at += take;
                left -= take;
                starts.push_back(Place{k, at});
                weight = 0;
            }
            weight += left;
        }
        starts.push_back(End());
        return starts;
    }

    // A large catalog going to a file is rendered a part at a time by
    // helper threads, each into memory of its own, and the parts are
    // handed to the file in their order while the next ones render.  The
    // bytes are those of one pass.  False, with nothing written, when the
    // contents are better rendered here in one pass.
    bool RenderInParts(ExportFormat format)
    {
        // Only a stream with a file thread takes parts. The helpers' own streams write to strings
        // and so never split the work again.
        if (!out_.TakesParts())
            return false;
        if (const CatalogStore *store = catalog_.folders.Compact(); store && store->appending())
            return false;
        const std::vector<Place> starts = PartStarts();
        const int parts = int(starts.size()) - 1;
        // The standard lets hardware_concurrency return 0 when the number is unknown, hence the
        // max. There are never more helpers than parts, so a small catalog that makes a single
        // part gives 1 here and is rendered in one pass.
        const unsigned helpers = std::min<unsigned>(
            {std::max(1u, std::thread::hardware_concurrency()), kMostExportThreads, unsigned(parts)});
        if (helpers < 2)
            return false;

        struct Slot {
            std::string bytes;
            bool ready = false;
        };
        // A part waits in its slot until it is written, so a slot is free
        // again once the part after it has been handed over.
        const int slotCount = int(helpers) + 2;
        // Part n uses slot n % slotCount. With 4 helpers there are 6 slots, so part 8 goes to slot
        // 2, the one part 2 had. The fixed number also limits how much rendered text can wait in
        // memory.
        std::vector<Slot> shelf(static_cast<std::size_t>(slotCount));
        // Guards next, written, stop and the ready marks. The bytes of a slot are filled outside
        // the lock, which is what lets the helpers render at the same time.
        std::mutex mutex;
        std::condition_variable changed;
        int next = 0;    // the next part a helper takes
        int written = 0; // the parts before this one are written
        bool stop = false;
        auto help = [&] {
            std::string none;
            // Each helper has a Writer of its own, because the stream, store_, the date texts and
            // the cached labels change during rendering. Only the catalog, flags and context are
            // shared, and they are just read. The string none is merely a first target, replaced
            // before any output.
            Writer writer(catalog_, flags_, context_, none);
            std::unique_lock<std::mutex> lock(mutex);
            while (true) {
                // A helper sleeps while the next part lies slotCount or more ahead of written.
                // With 6 slots and written at 3, parts up to 8 may be taken and part 9 has to
                // wait.
                changed.wait(lock, [&] { return stop || next >= parts || next < written + slotCount; });
                if (stop || next >= parts)
                    return;
                const int part = next++;
                Slot &slot = shelf[std::size_t(part % slotCount)];
                lock.unlock();
                // clear keeps the string's memory in the usual library implementations, so later
                // parts in the same slot seldom need to grow it again.
                slot.bytes.clear();
                writer.out_.CollectInto(slot.bytes);
                writer.RenderStretch(format, starts[std::size_t(part)], starts[std::size_t(part) + 1]);
                // Moves the tail of the part from the stream's buffer into the slot. Without it
                // the tail would be missing here and turn up in the next part this helper renders.
                writer.out_.Flush();
                lock.lock();
                slot.ready = true;
                changed.notify_all();
            }
        };
        std::vector<std::thread> threads;
        threads.reserve(helpers);
        for (unsigned i = 0; i < helpers; ++i)
            threads.emplace_back(help);
        bool handed = true;
        for (int part = 0; part < parts && handed; ++part) {
            Slot &slot = shelf[std::size_t(part % slotCount)];
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Parts may become ready in any order, but this thread waits for exactly the next
                // one, which keeps the contents in the order of a single pass.
                changed.wait(lock, [&] { return slot.ready; });
                slot.ready = false;
            }
            handed = out_.Part(slot.bytes);
            std::lock_guard<std::mutex> lock(mutex);
            written = part; // handing this part over waited for the one before
            changed.notify_all();
        }
        out_.Finish(); // the last part is written before its slot goes
        {
            std::lock_guard<std::mutex> lock(mutex);
            // If a write failed, the loop above ended early and helpers may be waiting for room
            // that will never come. stop wakes them, so that the joins below can end.
            stop = true;
        }
        changed.notify_all();
        for (std::thread &thread : threads)
            thread.join();
        // Says that the contents were dealt with, not that they were written; a failure stays in
        // out_ and reaches the caller through Run.
        return true;
    }

    // Text index of a file: 0 name, 1 size, then a detail's own (3 comment
    // ... 9 album) less one.
    static int TextIndex(int detail) { return detail <= 1 ? detail : detail - 1; }

    // The stored bytes of a text when they are what its decoded text
    // encodes to (ASCII, or UTF-8 outside a Windows-1252 catalog).
    bool RawText(const FileRef &file, int index, std::string_view &bytes) const
    {
        if (!file.stored)
            return false;
        // bytes is set before the checks, so it is meaningful only when the result is true.
        bytes = file.stored->texts[index];
        // Edited comments are kept beside the store, whose bytes still hold the old text.
        // Returning false sends the caller to FileString, which looks the edit up.
        if (index == 2 && !catalog_.folders.FileCommentEdits().empty()
            && catalog_.folders.FileCommentEdits().count(file.number))
            return false;
        // ASCII bytes are the same in both encodings. Other bytes pass only as valid UTF-8, since
        // the upper half of Windows-1252 has to be decoded first.
        return IsAsciiBytes(bytes) || (!store_->windows1252() && IsValidUtf8(bytes));
    }
    QString FileString(const FileRef &file, int index) const
    {
        // index + 1 undoes TextIndex for the texts after the size: index 2 asks StoredText for
        // detail 3, the comment.
        if (file.entry)
            return index == 0 ? file.entry->name : index == 1 ? file.entry->size : StoredText(*file.entry, index + 1);
        if (index == 2) {
            const auto &edits = catalog_.folders.FileCommentEdits();
            if (const auto it = edits.find(file.number); it != edits.end())
                return it->second;
        }
        return index == 0 ? store_->FileName(file.number) : store_->FileField(file.number, FileText(index - 1));
    }
    void WriteFileText(const FileRef &file, int index, Escape escape)
    {
        std::string_view bytes;
        if (RawText(file, index, bytes))
            out_.Utf8(bytes, escape);
        else
            out_.Text(FileString(file, index), escape);
    }
    double FileDate(const FileRef &file) const
    {
        return file.stored ? file.stored->date : file.entry ? file.entry->date : store_->FileDate(file.number);
    }
    // ParseSizeText of the size text: its digits are ASCII in either
    // encoding.
    uint64_t FileSize(const FileRef &file) const
    {
        // Without stored bytes the decoded text goes through ParseSizeText. With them the loop
        // below does the same from the bytes and saves building a string for each file.
        if (!file.stored)
            return ParseSizeText(FileString(file, 1));
        const std::string_view bytes = file.stored->texts[1];
        constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
        uint64_t value = 0;
        for (const char c : bytes) {
            // Anything but a digit is skipped, so a text like 1,234,567 reads as 1234567 and a
            // text without digits gives 0.
            if (c < '0' || c > '9')
                continue;
            const unsigned digit = unsigned(c - '0');
            // Tests before multiplying, so the value can't wrap. After 1844674407370955161 a digit
            // 5 still fits and gives exactly the maximum, while a 6 returns the maximum at once,
            // as does each larger number.
            if (value > (kMax - digit) / 10)
                return kMax;
            value = value * 10 + digit;
        }
        return value;
    }

    const CatalogHeader &Header() const { return catalog_.header; }
    // Folder 0 is taken as the root; the test avoids asking an empty catalog for it.
    QString RootPath() const { return catalog_.FolderCount() == 0 ? QString() : catalog_.FolderPath(0); }
    const QString &DateText(double date) { return dates_.Text(date); }
    std::string_view DateBytes(double date) { return dates_.Utf8(date); }
    QString Generator() const
    {
        // The time comes from the context and not from the clock, so the same catalog and context
        // give the same document.
        return QStringLiteral("Tamsorin ") + context_.versionText + QStringLiteral(" on ") +
               FormatListDate(OleNow(), true, context_.locale);
    }
    double OleNow() const { return OleDateFromDateTime(context_.generatedAt); }
    // The header holds its counts as doubles, and converting a negative one to an unsigned type
    // would be undefined. The clamp turns it into 0, which is then shown as an empty text.
    uint64_t FolderCount() const { return uint64_t(std::max(0.0, Header().lastFolderIndex)); }
    uint64_t FileCount() const { return uint64_t(std::max(0.0, Header().fileCount)); }

    // ---- plain text
    void FieldLabel(std::string_view label)
    {
        out_.Ascii("    ");
        out_.Ascii(label);
        // The four blanks in front count towards the column: File Size: has 10 characters, so 34 -
        // 4 - 10 = 20 blanks follow. A label too long for the column still gets one blank before
        // its value.
        out_.Blanks(std::max<qsizetype>(1, kValueColumn - 4 - qsizetype(label.size())));
    }
    // FieldLabel of a file detail's label, put together once.
    void DetailLabel(int detail)
    {
        std::string &label = detailLabels_[std::size_t(detail)];
        // Empty means not built yet; a finished label has at least its four leading blanks, so the
        // two can't be confused.
        if (label.empty()) {
            const std::string_view text = kLabels[detail].text;
            label.append("    ").append(text);
            label.append(std::size_t(std::max<qsizetype>(1, kValueColumn - 4 - qsizetype(text.size()))), ' ');
        }
        out_.Ascii(label);
    }
    void FieldLine(std::string_view label, QStringView value)
    {
        FieldLabel(label);
        out_.Line(value);
    }
    void WrappedFieldLine(std::string_view label, const QString &value, QChar delimiter, int width)
    {
        QStringList lines;
        // If the text can't be wrapped or gives no lines, the value goes out on one line, so the
        // label is never dropped.
        if (!WrapText(value, delimiter, width, lines) || lines.isEmpty()) {
            FieldLine(label, value);
            return;
        }
        FieldLine(label, lines.front());
        for (qsizetype i = 1; i < lines.size(); ++i) {
            out_.Blanks(kValueColumn);
            out_.Line(lines[i]);
        }
    }
    // WrappedFieldLine of an ASCII text without line breaks, from its bytes
    // (its lines are stretches of it).  False, with nothing written, for
    // any other text.
    bool WrappedAsciiFieldLine(std::string_view label, std::string_view text, char delimiter, qsizetype width)
    {
        // The whole text is checked before the label is written, because on false the caller
        // writes the complete field again from the decoded text.
        for (const char c : text) {
            if (c == '\r' || c == '\n' || (c & 0x80))
                return false;
        }
        FieldLabel(label);
        const qsizetype size = qsizetype(text.size());
        // A short text is done here. An empty one also ends here, so the search below never gets a
        // view that may have no data.
        if (width >= size) {
            out_.Ascii(text);
            out_.Line();
            return true;
        }
        // As WrapText: each word after a line's first goes on a new line
        // when the line with it (without the delimiter after it) would be
        // wider than width; a line broken off keeps its delimiter.
        qsizetype lineStart = 0;
        qsizetype wordStart = 0;
        bool first = true;
        while (true) {
            const char *at = static_cast<const char *>(
                std::memchr(text.data() + wordStart, delimiter, size_t(size - wordStart)));
            const qsizetype wordEnd = at ? at - text.data() : size;
            // With width 10, alpha beta gamma runs as follows: beta ends at 10 and still fits;
            // gamma ends at 16, so alpha beta goes out with its trailing blank and a new line
            // starts at 11. A word that already starts its line is not broken, however wide it is.
            if (wordEnd - lineStart > width && wordStart > lineStart) {
                if (!first)
                    out_.Blanks(kValueColumn);
                out_.Ascii(text.data() + lineStart, wordStart - lineStart);
                out_.Line();
                first = false;
                lineStart = wordStart;
            }
            if (!at)
                break;
            // When the text ends with the delimiter, this equals size; the next search covers zero
            // bytes, finds nothing and ends the loop.
            wordStart = wordEnd + 1;
        }
        // The first line stands right after the label; only the lines after it need blanks up to
        // the value column.
        if (!first)
            out_.Blanks(kValueColumn);
        out_.Ascii(text.data() + lineStart, size - lineStart);
        out_.Line();
        return true;
    }
    void IndentedLines(const QString &text, QChar delimiter, int width)
    {
        QStringList lines;
        if (!WrapText(text, delimiter, width, lines))
            lines = QStringList{text};
        for (const QString &line : lines) {
            out_.Ascii("    ");
            out_.Line(line);
        }
    }

    void WriteText()
    {
        const CatalogHeader &h = Header();
        out_.Line();
        out_.Line("<<< Summary >>>");
        out_.Line(kDashes);
        out_.Line();
        FieldLine("Disk Type:", GetDriveTypeName(h.driveType));
        FieldLine("Volume Name:", h.volumeLabel);
        FieldLine("Serial Number:", FormatSerialNumber(h.serialNumber));
        FieldLine("File System:", h.fileSystem);
        WrappedFieldLine("Root Path:", RootPath(), PathSeparator(catalog_), 45);
        FieldLine("Disk Space:", h.diskSpace);
        FieldLine("Disk Used:", h.usedSpace);
        FieldLine("Disk Free:", h.freeSpace);
        FieldLine("Number of Folders:", GroupedNumberText(FolderCount(), context_.locale));
        FieldLine("Number of Files:", GroupedNumberText(FileCount(), context_.locale));
        out_.Line();
        out_.Line();
        // Trimming first means a description of nothing but white space leaves the whole section
        // out.
        const QString description = WithCrLfBreaks(h.description.trimmed());
        if (!description.isEmpty()) {
            out_.Line();
            out_.Line("<<< Disk Description >>>");
            out_.Line(kDashes);
            out_.Line();
            IndentedLines(description, u' ', 75);
            out_.Line();
            out_.Line();
        }
        out_.Line();
        out_.Line("<<< Disk Contents >>>");
        out_.Line(kDashes);
        Contents(ExportFormat::Text);
        out_.Line();
        out_.Line(kDashes);
        out_.Ascii("*** Generated by ");
        out_.Text(Generator());
        out_.Line(" ***");
        out_.Line();
    }

    void TextFolders(Place from, Place to)
    {
        const QChar separator = PathSeparator(catalog_);
        ForEachFolder(
            from, to,
            [&](const QString &path, int, bool opens) {
                // The part that holds the folder's first file, or its bare heading, has written
                // these lines already.
                if (!opens)
                    return;
                out_.Line();
                IndentedLines(u'[' + path + u']', separator, 75);
                out_.Line();
            },
            [&](const FileRef &file, int) {
                out_.Ascii("  < ");
                WriteFileText(file, 0, Escape::None);
                out_.Line(" >");
                for (int d = 1; d < kExportDetailCount; ++d) {
                    if (!flags_.on[d])
                        continue;
                    switch (static_cast<ExportDetail>(d)) {
                    case ExportDetail::Size:
                        DetailLabel(d);
                        numbers_.Write(out_, FileSize(file), Escape::None);
                        out_.Line(" bytes");
                        break;
                    case ExportDetail::Date:
                        DetailLabel(d);
                        out_.Utf8(DateBytes(FileDate(file)), Escape::None);
                        out_.Line();
                        break;
                    case ExportDetail::Comment: {
                        std::string_view bytes;
                        // The quick way works on stored ASCII bytes. Encoded or edited comments,
                        // and those with line breaks, fall through to the decoded text, with its
                        // breaks brought to CR LF before wrapping.
                        if (!RawText(file, 2, bytes) || !WrappedAsciiFieldLine(kLabels[d].text, bytes, ' ', 45))
                            WrappedFieldLine(kLabels[d].text, WithCrLfBreaks(FileString(file, 2)), u' ', 45);
                        break;
                    }
                    default:
                        DetailLabel(d);
                        WriteFileText(file, TextIndex(d), Escape::None);
                        out_.Line();
                        break;
                    }
                }
                out_.Line();
            });
    }

    // ---- semicolon-separated table
    // A field that holds the separator, a quote or a line break is quoted,
    // so that every row keeps its columns.
    static void CsvField(ExportStream &out, const QString &value)
    {
        // The same four characters as in ExportStream::IsCsvSpecial. The two must agree, or a
        // field's quoting would depend on whether its bytes or its decoded text were used.
        const bool quote = value.contains(u';') || value.contains(u'"') || value.contains(u'\n') ||
                           value.contains(u'\r');
        if (!quote) {
            out.Text(value);
            return;
        }
        QString doubled = value;
        doubled.replace(u'"', QStringLiteral("\"\""));
        out.Ascii("\"");
        out.Text(doubled);
        out.Ascii("\"");
    }
    void CsvFileText(const FileRef &file, int index)
    {
        std::string_view bytes;
        if (RawText(file, index, bytes))
            out_.CsvField(bytes);
        else
            CsvField(out_, FileString(file, index));
    }

    void WriteCsv()
    {
        out_.Ascii("NAME;PATH");
        // The headings follow the same loop and flags as the rows in CsvFolders, which keeps the
        // columns in step. An empty line separates them from the first row.
        for (int d = 1; d < kExportDetailCount; ++d) {
            if (flags_.on[d])
                out_.Ascii(kLabels[d].csv);
        }
        out_.Line();
        out_.Line();
        Contents(ExportFormat::Csv);
    }
    void CsvFolders(Place from, Place to)
    {
        // The folder's field, as written, goes on every row of its files.
        QByteArray path;
        // The path is quoted once for each folder and then copied as bytes onto every row, instead
        // of being scanned and encoded again for each file.
        QBuffer pathBuffer(&path);
        pathBuffer.open(QIODevice::WriteOnly);
        ExportStream pathField(pathBuffer);
        // Unlike the other formats, begin ignores whether the folder opens here: a stretch that
        // starts in the middle of a folder needs the path for its rows too.
        ForEachFolder(
            from, to,
            [&](const QString &folderPath, int, bool) {
                path.clear();
                // The buffer's position stands after the previous path. Going back to 0 makes the
                // next one start at the beginning of the cleared array.
                pathBuffer.seek(0);
                CsvField(pathField, folderPath);
                // Until the flush the field lies in pathField's own buffer and path is still
                // empty.
                pathField.Flush();
            },
            [&](const FileRef &file, int) {
                CsvFileText(file, 0);
                out_.Ascii(";");
                out_.Ascii(path.constData(), path.size());
                for (int d = 1; d < kExportDetailCount; ++d) {
                    if (!flags_.on[d])
                        continue;
                    out_.Ascii(";");
                    switch (static_cast<ExportDetail>(d)) {
                    case ExportDetail::Date: out_.CsvField(DateBytes(FileDate(file))); break;
                    // The size takes this branch too, so the table holds the size text as stored
                    // and not the grouped number with its unit that the other formats show.
                    default: CsvFileText(file, TextIndex(d)); break;
                    }
                }
                out_.Line();
            });
    }
    // ---- RTF
    void RtfSummary(const char *prefix, const QString &value)
    {
        out_.Ascii(prefix);
        out_.Text(value, Escape::Rtf);
        out_.Line("\\par");
    }

    void WriteRtf()
    {
        const CatalogHeader &h = Header();
        out_.Line("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 "
                  "Tahoma;}}");
        out_.Line("\\viewkind4\\uc1\\pard\\nowidctlpar\\f0\\fs20\\par");
        out_.Line("\\b :: Summary ::\\b0\\par");
        out_.Line("\\par\\par");
        RtfSummary("\\tab Disk Type:\\tab\\tab\\tab ", GetDriveTypeName(h.driveType));
        RtfSummary("\\tab Volume Name:\\tab\\tab\\tab ", h.volumeLabel);
        RtfSummary("\\tab Serial Number:\\tab\\tab\\tab ", FormatSerialNumber(h.serialNumber));
        RtfSummary("\\tab File System:\\tab\\tab\\tab ", h.fileSystem);
        RtfSummary("\\tab Root Path:\\tab\\tab\\tab ", RootPath());
        RtfSummary("\\tab Disk Space:\\tab\\tab\\tab ", h.diskSpace);
        RtfSummary("\\tab Disk Used:\\tab\\tab\\tab ", h.usedSpace);
        RtfSummary("\\tab Disk Free:\\tab\\tab\\tab ", h.freeSpace);
        RtfSummary("\\tab Number of Folders:\\tab\\tab ", GroupedNumberText(FolderCount(), context_.locale));
        RtfSummary("\\tab Number of Files:\\tab\\tab\\tab ", GroupedNumberText(FileCount(), context_.locale));
        if (!h.description.isEmpty()) {
            out_.Line("\\par\\par\\par");
            out_.Line("\\b :: Disk Description ::\\b0\\par");
            out_.Line("\\par\\par");
            out_.Line(h.description, Escape::Rtf);
            out_.Line("\\par");
        }
        out_.Line("\\par\\par\\par");
        out_.Line("\\b :: Disk Contents ::\\b0\\par");
        out_.Line("\\par\\par");
        Contents(ExportFormat::Rtf);
        out_.Line("\\par");
        out_.Line("\\par");
        out_.Ascii(kDashes);
        out_.Line("\\par");
        out_.Ascii("*** Generated by ");
        out_.Text(Generator(), Escape::Rtf);
        out_.Line(" ***\\par");
        out_.Line("\\par");
        out_.Line("}");
    }

    // A file's text with RTF's escapes, from its stored bytes where they
    // are ASCII.
    void RtfFileText(const FileRef &file, int index)
    {
        std::string_view bytes;
        // RawText also accepts UTF-8, but Utf8 passes bytes from 0x80 up unchanged, which has no
        // meaning in RTF. Such texts are decoded so that Text can write numeric escapes.
        if (RawText(file, index, bytes) && IsAsciiBytes(bytes))
            out_.Utf8(bytes, Escape::Rtf);
        else
            out_.Text(FileString(file, index), Escape::Rtf);
    }
    void RtfFolders(Place from, Place to)
    {
        int folderFiles = 0;
        ForEachFolder(
            from, to,
            [&](const QString &path, int files, bool opens) {
                // Kept for the visits, which compare it with the file's number to find the
                // folder's last file. Both count within the whole folder, so the closing paragraph
                // comes once even when the folder is split over several parts.
                folderFiles = files;
                if (!opens)
                    return;
                out_.Ascii("\\b[");
                out_.Text(path, Escape::Rtf);
                out_.Line("]\\b0\\par");
                out_.Line("\\par");
            },
            [&](const FileRef &file, int i) {
                out_.Ascii("\\b ");
                RtfFileText(file, 0);
                out_.Line("\\b0\\par");
                out_.Line("---\\par");
                for (int d = 1; d < kExportDetailCount; ++d) {
                    if (!flags_.on[d])
                        continue;
                    out_.Ascii(kLabels[d].rtf);
                    switch (static_cast<ExportDetail>(d)) {
                    case ExportDetail::Size:
                        numbers_.Write(out_, FileSize(file), Escape::Rtf);
                        out_.Line(" bytes\\par");
                        // The size has ended its line already, so this goes on to the next detail
                        // and passes over the shared line end below the switch.
                        continue;
                    // Written from the characters and not from the UTF-8 bytes, as a locale's date
                    // may hold characters outside ASCII.
                    case ExportDetail::Date: out_.Text(DateText(FileDate(file)), Escape::Rtf); break;
                    default: RtfFileText(file, TextIndex(d)); break;
                    }
                    out_.Line("\\par");
                }
                out_.Line("\\par");
                // A folder's files end with a paragraph of their own.
                if (i == folderFiles - 1)
                    out_.Line("\\pard\\nowidctlpar\\par\\par");
            });
    }

    // ---- HTML
    void TitleBand(const char *title)
    {
        out_.Line("<table width=\"90%\" align=\"center\" bgcolor=\"#2A54A8\">");
        out_.Line("<tr><td>");
        out_.Line("<div align=\"center\"> <font size=\"2\">");
        out_.Line("<b><font color=\"#FFFFFF\">");
        // The title is UTF-8 and goes through QString to reach the encoding Text. No HTML escapes
        // are applied, so a title must not hold markup characters.
        out_.Line(QString::fromUtf8(title));
        out_.Line("</font></b></font></div></td>");
        out_.Line("</tr>");
        out_.Line("</table>");
    }

    void WriteHtml()
    {
        const CatalogHeader &h = Header();
        out_.Line("<html>");
        out_.Line("<head>");
        out_.Ascii("<title>");
        out_.Text(h.volumeLabel, Escape::Html);
        out_.Ascii(" - [Tamsorin ");
        out_.Text(context_.versionText, Escape::Html);
        out_.Line("]</title>");
        out_.Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
        static const char *const kStyle[] = {
            "<style type=\"text/css\">",
            "<!--",
            "body",
            "{font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 70%; color: #000000; background-color: "
            "#ffffff}",
            "Table",
            "{font-size: 100%}",
            "Table.List th",
            "{padding-right: 7px; padding-left: 4px; padding-bottom: 4px; color: #000000; padding-top: 4px; "
            "background-color: #aaddff}",
            "Table.List td",
            "{padding-right: 7px; padding-left: 4px; padding-bottom: 4px; padding-top: 4px}",
            "Table.List",
            "{border-right: #88ccff 1px solid; border-top: #88ccff 1px solid; border-left: #88ccff 1px solid; "
            "border-bottom: #88ccff 1px solid}",
            "Table.List tr.r1",
            "{color: #000000; background-color: #ffffff}",
            "Table.List tr.r2",
            "{color: #000000; background-color: #eaf7ff}",
            "-->",
            "</style>",
            "</head>",
        };
        for (const char *line : kStyle)
            out_.Line(line);
        out_.Line("<body bgcolor=\"#FFFFFF\" text=\"#000000\">");
        TitleBand("\u00AB Summary \u00BB");
        out_.Line("<p>&nbsp;</p>");
        out_.Line("<div align=\"center\"></div>");
        out_.Line("<table width=\"80%\" align=\"center\">");
        out_.Line("<tr>");
        out_.Line("<td valign=\"top\" width=\"200\" nowrap>");
        out_.Line("<p><font face=\"Verdana, Arial, Helvetica, sans-serif\" size=\"2\">");
        // Labels and values stand in two table cells and match up only by their line breaks. A
        // label added or moved here needs the same change in the values below; the file count is
        // the tenth value, written separately because no break follows it.
        for (const char *label : {"Disk Type<br>", "Volume Name<br>", "Serial Number<br>", "File System<br>",
                                  "Root Path<br>", "Disk Space<br>", "Disk Used<br>", "Disk Free<br>",
                                  "Number of Folders<br>", "Number of Files<br>"})
            out_.Line(label);
        out_.Line("</font></p>");
        out_.Line("</td>");
        out_.Line("<td valign=\"top\" nowrap>");
        out_.Line("<font face=\"Verdana, Arial, Helvetica, sans-serif\" size=\"2\">");
        const QString values[] = {GetDriveTypeName(h.driveType), h.volumeLabel, FormatSerialNumber(h.serialNumber),
                                  h.fileSystem, RootPath(), h.diskSpace, h.usedSpace, h.freeSpace,
                                  GroupedNumberText(FolderCount(), context_.locale)};
        for (const QString &value : values) {
            out_.Text(value, Escape::Html);
            out_.Line("<br>");
        }
        out_.Text(GroupedNumberText(FileCount(), context_.locale), Escape::Html);
        out_.Line("</font></td>");
        out_.Line("</tr>");
        out_.Line("</table>");
        out_.Line("<p align=\"center\">&nbsp;</p>");
        out_.Line("<div align=\"center\"></div>");
        TitleBand("\u00AB  Disk Contents  \u00BB");
        out_.Line("<p><br></p>");
        out_.Line("<table width=\"90%\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" class=\"list\">");
        Contents(ExportFormat::Html);
        out_.Line("</table>");
        out_.Line("<p>&nbsp;</p>");
        out_.Line("<p align=\"center\"><font face=\"Verdana, Arial, Helvetica, sans-serif\" size=\"2\" "
                  "color=\"#0000FF\">&lt;&lt;");
        out_.Ascii("Generated by ");
        out_.Text(Generator(), Escape::Html);
        out_.Line(" &gt;&gt;</font></p>");
        out_.Line("</body>");
        out_.Line("</html>");
    }

    void HtmlFolders(Place from, Place to)
    {
        ForEachFolder(
            from, to,
            [&](const QString &path, int, bool opens) {
                if (!opens)
                    return;
                out_.Line("<tr>");
                out_.Line("<th><div align=\"left\"><font size=\"2\"><strong>");
                out_.Text(path, Escape::Html);
                out_.Line("</strong></font></div></th>");
                out_.Line("</tr>");
            },
            [&](const FileRef &file, int i) {
                // The rows of a folder take turns, starting at "r1".
                out_.Ascii(i % 2 ? std::string_view("<tr class=\"r2\">\r\n<td> <strong>\r\n")
                                 : std::string_view("<tr class=\"r1\">\r\n<td> <strong>\r\n"));
                WriteFileText(file, 0, Escape::Html);
                out_.Ascii("</strong>\r\n<br>---");
                out_.Line();
                for (int d = 1; d < kExportDetailCount; ++d) {
                    if (!flags_.on[d])
                        continue;
                    out_.Ascii(kLabels[d].html);
                    switch (static_cast<ExportDetail>(d)) {
                    case ExportDetail::Size:
                        numbers_.Write(out_, FileSize(file), Escape::Html);
                        out_.Line(" bytes");
                        // The line has ended with the unit; the shared line end below is for the
                        // other details.
                        continue;
                    case ExportDetail::Date: out_.Utf8(DateBytes(FileDate(file)), Escape::Html); break;
                    default: WriteFileText(file, TextIndex(d), Escape::Html); break;
                    }
                    out_.Line();
                }
                out_.Line("</td></tr>");
            });
    }

    const CatalogRecord &catalog_;
    const ExportDetailFlags &flags_;
    const ExportContext &context_;
    ExportStream out_;
    const CatalogStore *store_ = nullptr; // the folder's files are read from it
    NumberText numbers_;
    ListDateTexts dates_;
    std::array<std::string, kExportDetailCount> detailLabels_;

    // Larger parts mean fewer hand-overs but more text waiting in the slots; smaller ones cost
    // more locking. Changing the number moves the cuts but not the bytes of the document.
    static constexpr int kPartFiles = 2048;
    static constexpr unsigned kMostExportThreads = 4;
};

} // namespace

ExportFormat ExportFormatForPath(const QString &path)
{
    // Only the last component counts, so a dot in a directory's name is not taken for an
    // extension. The extension is compared in lower case, so List.CSV gives a table; a name
    // without a dot, or with an extension not listed here, gives plain text.
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (ext == u"htm")
        return ExportFormat::Html;
    if (ext == u"csv")
        return ExportFormat::Csv;
    if (ext == u"rtf")
        return ExportFormat::Rtf;
    return ExportFormat::Text;
}

bool IsProtectedExportTarget(const QString &path)
{
    // Looks only at the ending of the name, in any mixture of cases; whether such a file exists or
    // what it holds plays no part.
    const QString name = path.section(u'/', -1).toLower();
    return name.endsWith(u".tmc") || name.endsWith(u".tmf") || name.endsWith(u".tms");
}

QString GroupedNumberText(uint64_t value, const QLocale &locale)
{
    // A count of zero is shown as an empty text, in the summaries as in the file sizes.
    if (value == 0)
        return {};
    return locale.toString(qulonglong(value));
}

bool WriteExport(const CatalogRecord &catalog, ExportFormat format, const ExportDetailFlags &flags,
                 const ExportContext &context, QIODevice &device, QString *error)
{
    // The writer keeps a reference to these flags, so the copy has to be declared before it and
    // live as long.
    ExportDetailFlags effective = flags;
    effective.Set(ExportDetail::Name, true);
    Writer writer(catalog, effective, context, device);
    // The device is written in one pass on this thread, as only file streams take parts. Output
    // goes straight to it, so after a failure it may already hold the beginning of the document.
    // The error text is set only on failure, and error may be null.
    if (writer.Run(format))
        return true;
    if (error)
        *error = writer.Error();
    return false;
}

bool WriteExportFile(const CatalogRecord &catalog, ExportFormat format, const ExportDetailFlags &flags,
                     const ExportContext &context, const QString &path, QString *error)
{
    // Tested before the file is opened, so a refused target is not touched at all.
    if (IsProtectedExportTarget(path)) {
        if (error)
            *error = QStringLiteral("A catalog, favorites or search list file cannot be the target of an export.");
        return false;
    }
    // The document goes out as it is rendered, a block at a time; the old
    // file is replaced only once all of it is on the disc.
    WholeFileWriter file(path);
    if (!file.Open()) {
        if (error)
            *error = file.ErrorText();
        return false;
    }
    ExportDetailFlags effective = flags;
    effective.Set(ExportDetail::Name, true);
    // Declared after file, and so destroyed before it; the writer's stream refers to file until
    // its end.
    Writer writer(catalog, effective, context, file);
    if (!writer.Run(format)) {
        if (error)
            *error = writer.Error();
        return false; // the writer drops the new content, the old file stays
    }
    // Run has returned true, so the stream's Finish has already waited for every block. Committing
    // earlier could put an incomplete document in place of the old file.
    if (!file.Commit()) {
        if (error)
            *error = file.ErrorText();
        return false;
    }
    return true;
}

} // namespace tamso
