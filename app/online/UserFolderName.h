#pragma once

#include <QString>

namespace ZEL {

// A user name as one safe folder name: every character that could leave the
// folder or confuse a path (the separators "/" and "\", control characters,
// "%" itself) is written as "%" and two hex digits of its UTF-8 bytes, and the
// names "." and ".." have their dots written so. Different names give
// different folder names.
QString userFolderName(const QString& userName);

// base + the user's folder name, cleaned. The result always lies inside base
// (base itself when the name gives nothing usable, which cannot happen for
// the names userFolderName() makes).
QString userFolderPath(const QString& base, const QString& userName);

}  // namespace ZEL
