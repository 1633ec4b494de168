// ACE archives: listing through our own header reader, extraction through
// the unace program (ACE 1.x; it has no ACE 2.0 methods and no decryption).
#pragma once

#include "scan/archives/archive_front.h"

namespace tamso {

// Settings of the ACE reader.  AceDefaultPassword is the password offered
// for encrypted entries; it is kept as a setting (key "AceDefaultPassword")
// with its long-standing default instead of being built into the program.
struct AceOptions {
    static constexpr const char16_t *kDefaultPassword = u"plumcordvine";
    QString AceDefaultPassword = QString::fromUtf16(kDefaultPassword);
    // The extractor; "" looks for "unace" on the search path.
    QString unaceProgram;
};

// Lists every entry (name, 64-bit size; ACE entries carry no date here).
// The view is begun before reading and ended after.  A damaged archive
// keeps the entries before the damage, is marked incomplete and reported.
ArchiveResult ListAce(const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts);

// Extracts entries ("*.*" for all, or one entry's path) into destination.
// Every name in the archive is checked first: when one would land outside
// the destination nothing is extracted.  Entries unace cannot extract
// (encrypted, ACE 2.0 methods) are named in the message.  unace runs in a
// private folder inside the destination, with an argument list; the
// wanted files are then moved into place (existing files bring the
// replace question).
ArchiveResult ExtractAce(const QString &archivePath, const QString &entries, const QString &destination,
                         ArchivePrompts &prompts, const AceOptions &options = {});

} // namespace tamso
