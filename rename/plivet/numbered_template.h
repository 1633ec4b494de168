// The numbered-template engine of plivet: from template, start number and
// options to a new name for every listed file, and from the list to the
// rename or copy batch.
//
// Template: every "#" is a digit place, all of them together one number
// field wherever they stand; every "*" is the file's base name; everything
// else is copied.  The number is filled in first, so a "#" or "*" that comes
// in with a base name stays literal.
#pragma once

#include "rename/batch_rename.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivet {

// One row of the rename list.
struct RenameEntry {
    QString key;     // the file's full path, unique within the list
    QString text;    // its name
    QString tag;     // its extension without the dot ("" when none)
    QString newName; // "" until the first preview
};

struct PreviewOptions {
    QString templateText;
    QString startText;
    bool removeExtension = false;
    bool forceLowerCase = false;
};

// The last path component ("/" separated).
QString GetFileName(const QString &path);
// The text after the last "." of the last component, unless that "." is the
// last character; "" otherwise.
QString GetExtension(const QString &path);
// The name without blanks around it, without its folder and without its last
// "." and what follows: a.tar.gz -> a.tar, .profile -> "", name. -> name.
QString GetBaseName(const QString &path);

// The leading number of the start text (digits with at most one ".", blanks
// before it skipped), rounded to a whole number with halves going to the
// even neighbour; 0 when there is none; nullopt when it does not fit.
std::optional<qint64> StartNumber(const QString &startText);

// The template with its number field filled with n.
QString FillNumberField(const QString &templateText, qint64 n);

// The new name of one file under the template with number n.
QString MakeNewName(const PreviewOptions &options, qint64 n, const QString &fileName, const QString &tag);

// Writes the new name of every entry, numbering from the start number.
// Returns false (and changes nothing) when the start number does not fit.
bool ComputePreview(std::vector<RenameEntry> &entries, const PreviewOptions &options);

// "" when name can be a file name in a folder, else why not.
QString NameProblem(const QString &name);

// The batch for a rename in place: each file to its folder + its new name.
std::vector<renamers::RenameRequest> RenameRequests(const std::vector<RenameEntry> &entries);
// The batch for a copy into destination (a folder path, with or without "/").
std::vector<renamers::RenameRequest> CopyRequests(const std::vector<RenameEntry> &entries, const QString &destination);

} // namespace plivet
