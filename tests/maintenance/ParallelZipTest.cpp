/*
 * Checks the multi-threaded zip writer for content, repeatability, failure and size limits. The
 * fixture writes each entry's bytes to a file of its own, gives it a fixed time, adds it and
 * commits. The finished archive is then judged by the unzip and zipinfo tools, by ZipReader, or
 * byte for byte against another archive. The content is generated from fixed seeds, so each run
 * packs the same bytes.
 */
#include "core/HorvikError.h"
#include "core/Zip.h"
#include "maintenance/ParallelZip.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>

#include <random>

#include "MaintenanceFixture.h"

namespace horvik::test {
namespace {

constexpr qsizetype kMiB = qsizetype{1} << 20;

// The C++ standard fixes the output of mt19937 for a seed, so the bytes are the same on each
// platform. Such noise hardly compresses, which forces the writer to handle output about as large
// as its input.
QByteArray Random(qsizetype size, std::uint32_t seed) {
    std::mt19937 gen(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// Random runs that come back again and again, also across the writer's block boundaries, as
// the same records do in a table file.
QByteArray Repeating(qsizetype size) {
    // The piece is 23,000 bytes long, so its last copy is still inside deflate's 32 KiB window and
    // can be matched. It does not divide 1 MiB: 45 pieces make 1,035,000 bytes, and the boundary
    // falls 13,576 bytes into the next one.
    const QByteArray piece = Random(20'000, 7) + QByteArray(3'000, 'x');
    QByteArray bytes;
    while (bytes.size() < size) bytes += piece;
    return bytes.left(size);
}

// ReadWrite opens the file without truncating it, and setFileTime needs an open file. The ASSERT
// macros require a void function and leave only this helper, not the test.
void SetModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime)) << path.toStdString();
}

struct Entry {
    QString name;
    QByteArray bytes;
};

class ParallelZip : public ::testing::Test {
protected:
    // Writes the entries' files and the archive of them with that many threads.
    QString Archive(const std::vector<Entry>& entries, int threads, const QString& name = QStringLiteral("out.zip")) {
        ParallelZipWriter zip(m_dir.File(name), threads);
        for (const Entry& e : entries) {
            // The counter runs on through the whole test, so a second archive gets input files of
            // its own.
            const QString file = m_dir.File(QStringLiteral("in-") + QString::number(m_files++));
            WriteAll(file, e.bytes);
            // The entries carry the files' times: one fixed time keeps two archives of the same bytes alike.
            SetModified(file, QDateTime(QDate(2026, 12, 1), QTime(8, 30, 14)));
            zip.AddFile(e.name, file);
        }
        zip.Commit();
        return m_dir.File(name);
    }

    TempDir m_dir;
    int m_files = 0;
};

TEST_F(ParallelZip, EveryReaderGetsBackTheBytesOfEachEntry) {
    const std::vector<Entry> entries = {
        {QStringLiteral("Empty.hvt"), QByteArray()},
        {QStringLiteral("Small.hvt"), QByteArray("one record\r\n")},
        {QStringLiteral("OneBlock.hvt"), Repeating(kMiB)},
        {QStringLiteral("Blocks.hvt"), Repeating(7 * kMiB + kMiB / 2)},
        {QStringLiteral("Noise.hvt"), Random(2 * kMiB + 17, 3)},
        {QStringLiteral("Zeiterfassung-\u00e4.hvt"), QByteArray(kMiB + 1, 'z')},
    };
    const QString archive = Archive(entries, 4);

    const ToolResult test = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString() << test.err.toStdString();
    EXPECT_TRUE(test.out.contains(QStringLiteral("No errors detected"))) << test.out.toStdString();
    // Deflated, as the archive says and as its size shows.
    const ToolResult listing = RunTool(QStringLiteral("zipinfo"), {archive});
    // zipinfo prints defN for an entry deflated at the normal level. The count covers all entries,
    // so even the empty one must be deflated and not stored.
    EXPECT_EQ(listing.out.count(QStringLiteral(" defN ")), static_cast<qsizetype>(entries.size()))
        << listing.out.toStdString();
    // The input is about 11.5 MiB. The noise keeps its 2 MiB, so the other 9.5 MiB must shrink to
    // less than 2 MiB.
    EXPECT_LT(QFileInfo(archive).size(), 4 * kMiB);

    const ZipReader reader(archive);
    ASSERT_EQ(reader.EntryCount(), static_cast<int>(entries.size()));
    for (int i = 0; i < reader.EntryCount(); ++i) {
        const Entry& e = entries[static_cast<std::size_t>(i)];
        EXPECT_EQ(reader.EntryName(i), e.name);
        const QString out = m_dir.File(QStringLiteral("out-") + QString::number(i));
        reader.Extract(i, out);
        // Comparing inside EXPECT_TRUE prints the entry's name on failure instead of megabytes of
        // content.
        EXPECT_TRUE(ReadAll(out) == e.bytes) << e.name.toStdString();
    }
}

TEST_F(ParallelZip, TheArchiveDoesNotDependOnTheNumberOfThreads) {
    const std::vector<Entry> entries = {{QStringLiteral("Times.hvt"), Repeating(5 * kMiB + 3)},
                                        {QStringLiteral("Per.hvt"), Random(kMiB / 3, 11)}};
    const QByteArray one = ReadAll(Archive(entries, 1, QStringLiteral("one.zip")));
    const QByteArray seven = ReadAll(Archive(entries, 7, QStringLiteral("seven.zip")));
    // Two archives that both failed to be read would compare equal.
    ASSERT_FALSE(one.isEmpty());
    EXPECT_TRUE(one == seven);
}

TEST_F(ParallelZip, AFileThatCannotBeReadFailsAndLeavesTheOldArchive) {
    const QString archive = Archive({{QStringLiteral("Per.hvt"), QByteArray("good")}}, 2);
    const QByteArray good = ReadAll(archive);
    WriteAll(m_dir.File(QStringLiteral("Dept.bin")), "dept");

    ParallelZipWriter zip(archive, 2);
    zip.AddFile(QStringLiteral("Dept.hvt"), m_dir.File(QStringLiteral("Dept.bin")));
    // AddFile stands outside the try block: the missing file must be reported by Commit, not here.
    zip.AddFile(QStringLiteral("Times.hvt"), m_dir.File(QStringLiteral("missing.bin")));
    try {
        zip.Commit();
        ADD_FAILURE() << "a missing file was archived";
    } catch (const HorvikError& e) {
        EXPECT_TRUE(e.Text().startsWith(QStringLiteral("Failed to add Times.hvt: "))) << e.Text().toStdString();
    }
    EXPECT_TRUE(ReadAll(archive) == good);
    EXPECT_FALSE(QFileInfo::exists(archive + QStringLiteral(".part")));
}

TEST_F(ParallelZip, FitsOnlyWhatThePlainFormatHolds) {
    WriteAll(m_dir.File(QStringLiteral("small")), "x");
    // A sparse file takes its size without the disk space.
    QFile huge(m_dir.File(QStringLiteral("huge")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 4,294,967,295 is the largest 32-bit value, which the zip format reserves to mark a size kept
    // in Zip64 fields, so a file of this size is already too large.
    ASSERT_TRUE(huge.resize(qint64{0xFFFFFFFF}));
    huge.close();
    QStringList many;
    // 65,536 names are one more than a 16-bit entry count can hold; mid(1) drops one and leaves
    // 65,535, which must still fit.
    for (int i = 0; i < 0x10000; ++i) many << m_dir.File(QStringLiteral("small"));

    EXPECT_TRUE(ParallelZipWriter::Fits({m_dir.File(QStringLiteral("small"))}));
    EXPECT_TRUE(ParallelZipWriter::Fits(many.mid(1)));
    EXPECT_FALSE(ParallelZipWriter::Fits(many));
    EXPECT_FALSE(ParallelZipWriter::Fits({m_dir.File(QStringLiteral("small")), m_dir.File(QStringLiteral("huge"))}));
}

}  // namespace
}  // namespace horvik::test
