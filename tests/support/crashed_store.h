#pragma once

#include <QString>

// Writes at `path` a store as a crash in the middle of a write leaves it: a table `t` whose committed
// rows are `committedRows` rows tagged `tag`, the file already holding pages of a transaction that
// rewrote them and added `interruptedRows` more, and `path`-journal holding what those pages replaced
// (a hot journal).
void writeCrashedStore(const QString &path, const QString &tag, int committedRows, int interruptedRows);

// Writes a plain store at `path` with a table `t` of `rows` rows tagged `tag` (about 1 kB each).
void writeTaggedStore(const QString &path, const QString &tag, int rows);

// The tag and row count of the store at `path`, read with SQLite after it checked the file's
// integrity; an empty tag when the file is not a sound database.
struct TaggedContent
{
    QString tag;
    int rows = 0;
    bool operator==(const TaggedContent &) const = default;
};
TaggedContent readTaggedStore(const QString &path);
