/*
 * Writes and reads ZIP archives through libzip, turning its failures into HorvikError. A ZipWriter
 * works on a ".part" file beside the target: AddFile only registers sources, and Commit makes
 * libzip read and pack them before the rename, so the source files must stay in place until Commit
 * returns. A ZipReader hands out entries by index, from 0 to EntryCount() - 1. Each object owns
 * its libzip handle, and its destructor discards a handle that is still open.
 */
#include "core/Zip.h"

#include "core/HorvikError.h"

#include <zip.h>

#include <QFile>

#include <array>
#include <filesystem>
#include <system_error>

namespace horvik {

namespace {

// Deflate's own default, what other tools call the normal level.
constexpr zip_uint32_t kNormalLevel = 6;

QString ErrorText(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

// The error object belongs to the open archive or entry, so its text and code are copied into the
// exception before unwinding closes the owner.
[[noreturn]] void ThrowZip(const QString& prefix, zip_error_t* error) {
    throw HorvikError(prefix + ErrorText(error), zip_error_code_zip(error));
}

// For failures that come as a bare code, with no archive to ask. The text is copied out before
// zip_error_fini releases the temporary error.
[[noreturn]] void ThrowCode(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = ErrorText(&error);
    zip_error_fini(&error);
    throw HorvikError(text, code);
}

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace

ZipWriter::ZipWriter(QString path) : m_path(std::move(path)), m_partPath(m_path + QStringLiteral(".part")) {
    QFile::remove(m_partPath);
    int code = 0;
    m_zip = zip_open(QFile::encodeName(m_partPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (m_zip == nullptr) ThrowCode(code);
}

// After a completed Commit the handle is null and the part file has been renamed, so both steps do
// nothing; otherwise they drop the unfinished archive.
ZipWriter::~ZipWriter() {
    if (m_zip != nullptr) zip_discard(m_zip);
    QFile::remove(m_partPath);
}

void ZipWriter::AddFile(const QString& entryName, const QString& filePath) {
    const QString failed = QStringLiteral("Failed to add ") + entryName + QStringLiteral(": ");
    // A length of -1 reads the file to its end.
    zip_source_t* source = zip_source_file(m_zip, QFile::encodeName(filePath).constData(), 0, -1);
    if (source == nullptr) ThrowZip(failed, zip_get_error(m_zip));
    const zip_int64_t index =
        zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // The archive takes over the source only when the add succeeds; after a failure it must be
    // freed here.
    if (index < 0) {
        zip_source_free(source);
        ThrowZip(failed, zip_get_error(m_zip));
    }
    if (zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kNormalLevel) != 0) {
        ThrowZip(failed, zip_get_error(m_zip));
    }
}

void ZipWriter::Commit() {
    if (!m_comment.isEmpty()) {
        const QByteArray comment = m_comment.toLatin1();
        if (zip_set_archive_comment(m_zip, comment.constData(), static_cast<zip_uint16_t>(comment.size())) != 0) {
            ThrowZip(QString(), zip_get_error(m_zip));
        }
    }
    // A failed zip_close leaves the archive open with the error inside it. Text and code are
    // therefore taken first, then the handle is discarded and cleared so that the destructor does
    // not discard it again.
    if (zip_close(m_zip) != 0) {
        zip_error_t* error = zip_get_error(m_zip);
        const QString text = ErrorText(error);
        const int code = zip_error_code_zip(error);
        zip_discard(m_zip);
        m_zip = nullptr;
        throw HorvikError(text, code);
    }
    m_zip = nullptr;
    // A rename within one folder replaces the old file in one step.
    std::error_code ec;
    std::filesystem::rename(FsPath(m_partPath), FsPath(m_path), ec);
    if (ec) throw HorvikError(QString::fromLocal8Bit(ec.message().c_str()), ec.value());
}

ZipReader::ZipReader(const QString& path) {
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (m_zip == nullptr) ThrowCode(code);
}

ZipReader::~ZipReader() {
    if (m_zip != nullptr) zip_discard(m_zip);
}

int ZipReader::EntryCount() const { return static_cast<int>(zip_get_num_entries(m_zip, 0)); }

QString ZipReader::EntryName(int index) const {
    const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
    return name == nullptr ? QString() : QString::fromUtf8(name);
}

QString ZipReader::Comment() const {
    int length = 0;
    // The raw bytes are read as Latin-1, matching how Commit stores the comment.
    const char* comment = zip_get_archive_comment(m_zip, &length, ZIP_FL_ENC_RAW);
    return comment == nullptr ? QString() : QString::fromLatin1(comment, length);
}

void ZipReader::Extract(int index, const QString& filePath) const {
    zip_file_t* entry = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (entry == nullptr) ThrowZip(QString(), zip_get_error(m_zip));
    // Closes the entry when a throw leaves the function early. The normal path clears f first,
    // because it closes the entry itself to see the result code.
    struct Close {
        zip_file_t* f;
        ~Close() {
            if (f != nullptr) zip_fclose(f);
        }
    } close{entry};
    QFile out(filePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw HorvikError(out.errorString());
    // Data moves in pieces of at most 65536 bytes: with full reads, 150000 bytes arrive as 65536,
    // 65536 and 18928, then a 0 ends the loop.
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), buffer.size());
        if (n < 0) ThrowZip(QString(), zip_file_get_error(entry));
        if (n == 0) break;
        if (out.write(buffer.data(), n) != n) throw HorvikError(out.errorString());
    }
    // QFile buffers its writes, so a full disk may show only here.
    if (!out.flush()) throw HorvikError(out.errorString());
    close.f = nullptr;
    const int code = zip_fclose(entry);
    if (code != 0) ThrowCode(code);
}

}  // namespace horvik
