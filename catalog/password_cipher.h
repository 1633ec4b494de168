// The additive byte cipher of catalog passwords.
//
// This hides a password from a casual look at the file; it protects
// nothing: the key is the same in every installation and the catalog body
// is not enciphered at all.  The key is a setting (CatalogPasswordKey) whose
// default is kDefaultCipherKey; catalogs carrying a password can only be
// opened by an installation with the same key.
#pragma once

#include <QByteArray>
#include <QString>

namespace tamso {

// Our own key: nine lower-case letters, as the format expects.
inline constexpr char kDefaultCipherKey[] = "larkspine";

// Each byte i (from 1) is shifted by the byte of the upper-cased key at
// position (i mod n) + 1; an empty key leaves the text unchanged.
QByteArray EncipherText(const QByteArray &text, const QByteArray &key);
QByteArray DecipherText(const QByteArray &text, const QByteArray &key);

// The stored form of a typed password (its UTF-8 bytes enciphered).
QByteArray EncipherPassword(const QString &password, const QByteArray &key);

// True when a typed password deciphers to the stored bytes: its UTF-8 bytes
// (catalogs made here) or its Windows-1252 bytes (catalogs made by the
// Windows program) must equal them exactly, letter case included.  An empty
// typed password never matches.
bool PasswordMatches(const QString &typed, const QByteArray &stored, const QByteArray &key);

} // namespace tamso
