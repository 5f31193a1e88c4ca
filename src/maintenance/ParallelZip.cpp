#include "maintenance/ParallelZip.h"

#include "core/HorvikError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <tuple>
#include <zlib.h>

namespace horvik {

namespace {

// Deflate's own default, what other tools call the normal level.
constexpr int kNormalLevel = 6;
// Large enough that the flush at each block end costs nothing measurable, small enough to spread a
// table file over every core.
constexpr qint64 kBlockBytes = qint64{1} << 20;
constexpr std::size_t kWindowBytes = std::size_t{1} << 15;
constexpr std::uint64_t kPlainLimit = 0xFFFFFFFFu;
constexpr std::size_t kMaxEntries = 0xFFFF;
// Each thread holds two blocks and their output at a time: more cores than this gain little.
constexpr unsigned kMaxThreads = 16;

struct Block {
    std::vector<unsigned char> raw;
    std::vector<unsigned char> deflated;
    std::uint32_t crc = 0;
    QString error;
};

// Deflates one block as part of a stream: primed with the bytes before it, ended at a byte-aligned
// flush point, or with the stream's end for the last block.
void DeflateBlock(Block& block, const unsigned char* dictionary, std::size_t dictionaryBytes, bool last) {
    z_stream zs{};
    if (deflateInit2(&zs, kNormalLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        block.error = QStringLiteral("The compressor could not start.");
        return;
    }
    if (dictionaryBytes > 0) {
        (void)deflateSetDictionary(&zs, dictionary, static_cast<uInt>(dictionaryBytes));
    }
    // Room for the worst case and the flush marker; grown should the stream still not fit.
    block.deflated.resize(deflateBound(&zs, static_cast<uLong>(block.raw.size())) + 16);
    zs.next_in = block.raw.data();
    zs.avail_in = static_cast<uInt>(block.raw.size());
    std::size_t produced = 0;
    for (;;) {
        zs.next_out = block.deflated.data() + produced;
        zs.avail_out = static_cast<uInt>(block.deflated.size() - produced);
        const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
        produced = block.deflated.size() - zs.avail_out;
        if (rc == Z_STREAM_ERROR) {
            block.error = QStringLiteral("The compressor failed.");
            break;
        }
        if (last ? rc == Z_STREAM_END : zs.avail_out != 0) break;
        block.deflated.resize(block.deflated.size() * 2);
    }
    deflateEnd(&zs);
    block.deflated.resize(produced);
    block.crc = static_cast<std::uint32_t>(crc32(0L, block.raw.data(), static_cast<uInt>(block.raw.size())));
}

void Put16(QByteArray& out, std::uint32_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(QByteArray& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The date and time fields of MS-DOS, local time, to two seconds.
std::pair<std::uint32_t, std::uint32_t> DosDateTime(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    if (!when.isValid() || d.year() < 1980) return {(1u << 5) | 1u, 0u};
    const auto date = static_cast<std::uint32_t>(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    const auto time = static_cast<std::uint32_t>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    return {date, time};
}

struct CentralEntry {
    QByteArray name;
    std::uint32_t flags = 0;
    std::uint32_t dosDate = 0;
    std::uint32_t dosTime = 0;
    std::uint32_t crc = 0;
    std::uint64_t deflatedBytes = 0;
    std::uint64_t rawBytes = 0;
    std::uint64_t offset = 0;
};

// The fields that local and central headers share, from "version needed" to the extra field's length.
QByteArray SharedFields(const CentralEntry& e) {
    QByteArray out;
    Put16(out, 20);  // version needed: deflate
    Put16(out, e.flags);
    Put16(out, static_cast<std::uint32_t>(Z_DEFLATED));
    Put16(out, e.dosTime);
    Put16(out, e.dosDate);
    Put32(out, e.crc);
    Put32(out, static_cast<std::uint32_t>(e.deflatedBytes));
    Put32(out, static_cast<std::uint32_t>(e.rawBytes));
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, 0);
    return out;
}

class ArchiveFile {
public:
    explicit ArchiveFile(const QString& path) : m_file(path) {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw HorvikError(m_file.errorString());
    }
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    void Write(const void* data, qint64 size) {
        if (m_file.write(static_cast<const char*>(data), size) != size) throw HorvikError(m_file.errorString());
    }
    [[nodiscard]] std::uint64_t Position() const { return static_cast<std::uint64_t>(m_file.pos()); }
    void Seek(std::uint64_t position) {
        if (!m_file.seek(static_cast<qint64>(position))) throw HorvikError(m_file.errorString());
    }
    void Close() {
        if (!m_file.flush()) throw HorvikError(m_file.errorString());
        m_file.close();
    }

private:
    QFile m_file;
};

class EntryWriter {
public:
    EntryWriter(ArchiveFile& out, int threads) : m_out(out), m_threads(std::max(1, threads)) {}

    // Deflates the file into the archive; returns its crc and sizes.
    void Write(QFile& in, CentralEntry& entry) {
        std::vector<unsigned char> before;  // the last window of the previous batch
        std::uint32_t crc = 0;
        bool end = false;
        while (!end) {
            std::vector<Block> batch;
            while (!end && batch.size() < static_cast<std::size_t>(m_threads) * 2) {
                Block& b = batch.emplace_back();
                b.raw.resize(static_cast<std::size_t>(kBlockBytes));
                const qint64 n = in.read(reinterpret_cast<char*>(b.raw.data()), kBlockBytes);
                if (n < 0) throw HorvikError(in.errorString());
                b.raw.resize(static_cast<std::size_t>(n));
                end = n < kBlockBytes || in.atEnd();
            }
            Deflate(batch, before, end);
            for (const Block& b : batch) {
                if (!b.error.isEmpty()) throw HorvikError(b.error);
                m_out.Write(b.deflated.data(), static_cast<qint64>(b.deflated.size()));
                crc = static_cast<std::uint32_t>(crc32_combine(crc, b.crc, static_cast<z_off_t>(b.raw.size())));
                entry.rawBytes += b.raw.size();
                entry.deflatedBytes += b.deflated.size();
            }
            const std::vector<unsigned char>& tail = batch.back().raw;
            const std::size_t keep = std::min(tail.size(), kWindowBytes);
            if (keep > 0) before.assign(tail.end() - static_cast<std::ptrdiff_t>(keep), tail.end());
        }
        entry.crc = crc;
    }

private:
    void Deflate(std::vector<Block>& batch, const std::vector<unsigned char>& before, bool end) const {
        std::atomic<std::size_t> next{0};
        const auto work = [&batch, &before, &next, end] {
            for (std::size_t i = next++; i < batch.size(); i = next++) {
                const std::vector<unsigned char>& prior = i == 0 ? before : batch[i - 1].raw;
                const std::size_t dictionary = std::min(prior.size(), kWindowBytes);
                // Nothing may leave a helper thread: a failure becomes the block's error.
                try {
                    DeflateBlock(batch[i], prior.data() + (prior.size() - dictionary), dictionary,
                                 end && i + 1 == batch.size());
                } catch (const std::exception& e) {
                    batch[i].error = QString::fromLocal8Bit(e.what());
                }
            }
        };
        std::vector<std::thread> helpers;
        const std::size_t count = std::min(batch.size(), static_cast<std::size_t>(m_threads));
        for (std::size_t i = 1; i < count; ++i) helpers.emplace_back(work);
        work();
        for (std::thread& t : helpers) t.join();
    }

    ArchiveFile& m_out;
    int m_threads;
};

}  // namespace

ParallelZipWriter::ParallelZipWriter(QString path, int threads)
    : m_path(std::move(path)),
      m_threads(threads > 0 ? threads
                            : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads))) {}

void ParallelZipWriter::AddFile(const QString& entryName, const QString& filePath) {
    m_entries.emplace_back(entryName, filePath);
}

bool ParallelZipWriter::Fits(const QStringList& filePaths) {
    if (static_cast<std::size_t>(filePaths.size()) > kMaxEntries) return false;
    std::uint64_t total = 22;
    for (const QString& path : filePaths) {
        const auto size = static_cast<std::uint64_t>(std::max<qint64>(0, QFileInfo(path).size()));
        // Deflate grows data it cannot shrink by well under a thousandth, flush points included.
        const std::uint64_t worst = size + size / 1024 + 1024;
        if (worst > kPlainLimit) return false;
        total += worst + 2 * (46 + static_cast<std::uint64_t>(path.size()) * 4);
    }
    return total <= kPlainLimit;
}

void ParallelZipWriter::Commit() {
    const QString part = m_path + QStringLiteral(".part");
    QFile::remove(part);
    try {
        ArchiveFile out(part);
        std::vector<CentralEntry> central;
        EntryWriter writer(out, m_threads);
        for (const auto& [name, filePath] : m_entries) {
            CentralEntry e;
            e.name = name.toUtf8();
            // The name is UTF-8 (bit 11) unless it is plain ASCII, which every reader reads alike.
            if (std::any_of(e.name.begin(), e.name.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                e.flags |= 1u << 11;
            }
            QFile in(filePath);
            if (!in.open(QIODevice::ReadOnly)) {
                throw HorvikError(QStringLiteral("Failed to add ") + name + QStringLiteral(": ") + in.errorString());
            }
            std::tie(e.dosDate, e.dosTime) = DosDateTime(QFileInfo(filePath).lastModified());
            e.offset = out.Position();
            // The crc and sizes are known once the data is written: the header is written again then.
            QByteArray local;
            Put32(local, 0x04034b50);
            out.Write(local + SharedFields(e) + e.name);
            try {
                writer.Write(in, e);
            } catch (const HorvikError& failure) {
                throw HorvikError(QStringLiteral("Failed to add ") + name + QStringLiteral(": ") + failure.Text());
            }
            const std::uint64_t end = out.Position();
            if (e.rawBytes > kPlainLimit || end > kPlainLimit) {
                throw HorvikError(QStringLiteral("Failed to add ") + name +
                                  QStringLiteral(": The archive would exceed 4 GiB."));
            }
            out.Seek(e.offset + 4);
            out.Write(SharedFields(e));
            out.Seek(end);
            central.push_back(std::move(e));
        }

        const std::uint64_t directory = out.Position();
        for (const CentralEntry& e : central) {
            QByteArray record;
            Put32(record, 0x02014b50);
            Put16(record, (3u << 8) | 20u);  // made by: Unix, ZIP 2.0
            record += SharedFields(e);
            Put16(record, 0);               // comment length
            Put16(record, 0);               // disk
            Put16(record, 0);               // internal attributes
            Put32(record, 0100644u << 16);  // a plain file, readable by all
            Put32(record, static_cast<std::uint32_t>(e.offset));
            out.Write(record + e.name);
        }
        const std::uint64_t directoryEnd = out.Position();
        if (directoryEnd > kPlainLimit) throw HorvikError(QStringLiteral("The archive would exceed 4 GiB."));
        QByteArray last;
        Put32(last, 0x06054b50);
        Put16(last, 0);
        Put16(last, 0);
        Put16(last, static_cast<std::uint32_t>(central.size()));
        Put16(last, static_cast<std::uint32_t>(central.size()));
        Put32(last, static_cast<std::uint32_t>(directoryEnd - directory));
        Put32(last, static_cast<std::uint32_t>(directory));
        Put16(last, 0);
        out.Write(last);
        out.Close();
    } catch (const HorvikError&) {
        QFile::remove(part);
        throw;
    }
    // A rename within one folder replaces the old file in one step.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(part).toStdString()),
                            std::filesystem::path(QFile::encodeName(m_path).toStdString()), ec);
    if (ec) {
        QFile::remove(part);
        throw HorvikError(QString::fromLocal8Bit(ec.message().c_str()), ec.value());
    }
}

}  // namespace horvik
