#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace horvik {

// A ZIP archive written without libzip so that its entries can be deflated on every processor core:
// each file is cut into blocks that are deflated at the normal level side by side, each primed with the
// 32 KiB before it and ended at a flush point, so the blocks join into one ordinary deflate stream that
// any reader inflates. No ZIP64 records: Fits says beforehand whether a set of files stays within
// the plain format's 4 GiB and 65535 entries.
class ParallelZipWriter {
public:
    // threads 0: one per processor core.
    explicit ParallelZipWriter(QString path, int threads = 0);

    // Adds a file under the entry name; the file is read by Commit.
    void AddFile(const QString& entryName, const QString& filePath);
    // Writes the archive under a temporary name beside the path and renames it over the path once it
    // is complete, so a failure never leaves half an archive where a good one stood. A file that cannot
    // be read fails with "Failed to add " + its entry name and the reason; other failures with the reason.
    void Commit();

    // Whether these files, deflated however badly, fit an archive without ZIP64 records.
    [[nodiscard]] static bool Fits(const QStringList& filePaths);

private:
    QString m_path;
    int m_threads;
    std::vector<std::pair<QString, QString>> m_entries;  // entry name, file
};

}  // namespace horvik
