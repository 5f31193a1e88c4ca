#pragma once

#include <QString>

struct zip;

namespace horvik {

// ZIP archives through libzip. Its error codes become message texts here; the code stays beside the
// text (HorvikError::Code) for the messages that show it.
class ZipWriter {
public:
    // Nothing is written at the path before Commit.
    explicit ZipWriter(QString path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds a file under the entry name, deflated at the normal level; the file is read by Commit.
    // Fails with "Failed to add " + entry name.
    void AddFile(const QString& entryName, const QString& filePath);
    // The archive's comment, written by Commit (single-byte text).
    void SetComment(const QString& comment) { m_comment = comment; }
    // Writes the archive under a temporary name beside the path and renames it over the path once it is
    // complete, so a failure never leaves half an archive where a good one stood. Fails with the reason.
    void Commit();

private:
    QString m_path;
    QString m_partPath;
    QString m_comment;
    zip* m_zip = nullptr;
};

class ZipReader {
public:
    // Fails with the reason when the file is no readable archive (missing, truncated, inconsistent).
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    [[nodiscard]] int EntryCount() const;
    // The entry's name as stored, in UTF-8 (old archives' code page guessed by libzip).
    [[nodiscard]] QString EntryName(int index) const;
    // The archive's comment; empty when it has none.
    [[nodiscard]] QString Comment() const;
    // Writes the entry's data into a file, replacing it; the checksum is checked on the way. Fails
    // with the reason.
    void Extract(int index, const QString& filePath) const;

private:
    zip* m_zip = nullptr;
};

}  // namespace horvik
