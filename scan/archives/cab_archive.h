// Cabinet files (.cab): the cUnCab object walks a cabinet and reports each
// file through FileFound, extracts all files or one, and counts them.
#pragma once

#include "scan/archives/archive_front.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace tamso {

// An error of the cabinet object: number, source and description.
struct CabError {
    int64_t number = 0;
    QString source;
    QString description;
};

// The class's own error: CabName was not set.
inline constexpr int64_t kCabNameMissing = -2147219548;

// Message text of a system error code met while reading or writing.
QString GetCabErrorText(int code);

class cUnCab {
public:
    explicit cUnCab(ArchivePrompts &prompts) : m_prompts(prompts) {}

    // Full path of the cabinet; must be set before any operation.
    QString CabName;

    // FileName without folder, date, size in bytes, folder with a trailing
    // "\" ("" when the file has none).
    std::function<void(const QString &FileName, double DateTime, int64_t Size, const QString &Path)> FileFound;
    // Full name in the cabinet; set Cancel to leave the file out.
    std::function<void(const QString &FileName, bool &Cancel)> BeforeExtract;
    // Full path of the file written.
    std::function<void(const QString &FileName)> AfterExtract;

    // Number of files; -1 with LastError() on failure.
    int FileCount();
    // Raises FileFound for every file, or for the one named (whole name,
    // case-insensitive; the walk ends there).  False with LastError() when
    // the cabinet cannot be read; a walk cut short by damage or a stop
    // request gives false too.
    bool GetInfo(const QString &fileToInvestigate);
    // Extracts every file or the one named into outputPath (the cabinet's
    // own folder when ""), under outputFile when that is given.  Errors are
    // shown in a box; false then.  A named file that is not in the cabinet
    // is an error too.
    bool Extract(const QString &fileToExtract, const QString &outputPath, const QString &outputFile);

    const CabError &LastError() const { return m_error; }

private:
    bool CheckName(const QString &source);

    ArchivePrompts &m_prompts;
    int m_fileCounter = 0;
    CabError m_error;
};

// Lists a cabinet into the catalog or the view through cUnCab.  Entries keep
// their folder inside the cabinet, so that a catalogued entry can be
// extracted later by its whole name.  In the view the frame is drawn here.
ArchiveResult ListCab(const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts);

} // namespace tamso
