// Archives that no Debian tool can make, assembled byte by byte from the
// published layouts: RAR 4 and RAR 5 with stored entries, and ACE with
// stored entries.  Every header carries its correct CRC, so a reader that
// checks CRCs accepts them; tests then flip bytes to make damage.
#pragma once

#include "tests/archives/hostile_archives.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace tamso::testing {

struct BuildEntry {
    QByteArray name;         // as stored (RAR 4 and ACE use "\")
    QByteArray data;         // stored bytes
    uint32_t dosDateTime = 0; // DOS date in the high half, time in the low half
    bool directory = false;
    bool encrypted = false;  // only the flag; the data stays plain
    uint64_t claimedSize = 0; // when non-zero, the size written into the header (listing only)
    QByteArray linkTarget;   // ZIP, RAR 4 and RAR 5: a Unix symbolic link to this target
    QByteArray hardLinkTarget; // RAR 5: a hard link to this earlier entry
    bool nativeName = false; // ZIP: no UTF-8 flag, made on DOS; cabinet: no UTF-8 attribute
};

inline BuildEntry Entry(const QByteArray &name, const QByteArray &data, uint32_t dosDateTime = 0)
{
    BuildEntry e;
    e.name = name;
    e.data = data;
    e.dosDateTime = dosDateTime;
    return e;
}

// ZIP with stored entries and a central directory; sizes above 4 GiB get
// ZIP64 fields.  Names are stored as given (UTF-8 flag set).
QByteArray BuildZip(const std::vector<BuildEntry> &entries);

uint32_t Crc32(const QByteArray &bytes);
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);

// RAR 4.  splitAfter marks the last entry as continued in the next volume
// (the volume flags are set when volume >= 0).
struct Rar4Volume {
    std::vector<BuildEntry> entries;
    int volume = -1;         // -1: not a volume set; 0: first volume; 1...
    bool lastContinues = false;   // the last entry goes on in the next volume
    bool firstContinued = false;  // the first entry began in the previous volume
    uint32_t fullCrcOfSplit = 0;  // CRC of the whole split file
    uint64_t fullSizeOfSplit = 0; // unpacked size of the whole split file
};
QByteArray BuildRar4(const Rar4Volume &volume);
QByteArray BuildRar4(const std::vector<BuildEntry> &entries);

QByteArray BuildRar5(const std::vector<BuildEntry> &entries);

// ACE 1.0 stored entries.  CRCs as the format defines them (CRC-32 without
// the final inversion; header CRC = its low 16 bits).
QByteArray BuildAce(const std::vector<BuildEntry> &entries, bool multiVolume = false);
uint32_t AceCrc(const QByteArray &bytes);

// Cabinet with one uncompressed folder (data checksums 0, which readers
// accept); names as given, "\" between folders.
QByteArray BuildCab(const std::vector<BuildEntry> &entries);

bool WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);

} // namespace tamso::testing
