#pragma once

#include <QString>

// The business data and the sign-in record are the user's alone: on Linux and macOS their folder is
// created 0700 and their files 0600, whatever the umask. (Windows per-user folders already are.)

// Creates the folder with its missing parents; a folder made here is closed to other users. False when
// it cannot be made.
bool makeOwnerOnlyDirectory(const QString &path);
// Creates an empty file readable and writable by its owner only, unless it exists. False when a new
// file could not be created.
bool createOwnerOnlyFile(const QString &path);
// Narrows an existing file to its owner.
void restrictToOwner(const QString &path);
