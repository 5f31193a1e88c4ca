/*
 * Checks that the sounds a new location is set up with can be played. A session opens a new data
 * folder, so its configuration record holds the defaults, and each value in it that ends in ".wav"
 * is taken as a sound file. These files must lie in the program folder and pass WavFault, which
 * walks the RIFF chunks up to the data chunk and returns the first fault it meets.
 */
#include "shell/Session.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace horvik {
namespace {

// Neither this helper nor Le16 checks the range, so the caller must have made sure that the bytes
// exist.
std::uint32_t Le32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}
std::uint16_t Le16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}

// Why a file is no PCM WAV a sound device plays: empty when it is one. A corrupt header would leave the
// player waiting forever instead of sounding, so every length is checked against the file.
QString WavFault(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("missing");
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return QStringLiteral("no RIFF/WAVE");
    // The RIFF length leaves out the first 8 bytes, so a file of 1044 bytes must state 1036.
    if (Le32(bytes, 4) != static_cast<std::uint32_t>(bytes.size() - 8)) return QStringLiteral("RIFF length");
    bool haveFormat = false;
    std::uint16_t blockAlign = 0;
    // Here at is the start of a chunk, and the condition guarantees its 8-byte header of id and
    // size.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = Le32(bytes, at + 4);
        if (at + 8 + size > bytes.size()) return QStringLiteral("chunk ") + QString::fromLatin1(id) + " overruns";
        if (id == "fmt ") {
            // The fields read below end 16 bytes into the chunk body, so a shorter chunk would
            // send the reads past it.
            if (size < 16) return QStringLiteral("short fmt chunk");
            const std::uint16_t format = Le16(bytes, at + 8);
            const std::uint16_t channels = Le16(bytes, at + 10);
            const std::uint32_t rate = Le32(bytes, at + 12);
            const std::uint32_t byteRate = Le32(bytes, at + 16);
            blockAlign = Le16(bytes, at + 20);
            const std::uint16_t bits = Le16(bytes, at + 22);
            if (format != 1 || channels == 0 || rate == 0 || (bits != 8 && bits != 16)) return QStringLiteral("not PCM");
            // For example, 2 channels of 16 bits give a block of 4 bytes, and at 44100 samples a
            // second a byte rate of 176400.
            if (blockAlign != channels * bits / 8 || byteRate != rate * blockAlign) return QStringLiteral("fmt rates");
            haveFormat = true;
        } else if (id == "data") {
            // Until a format chunk is accepted blockAlign is 0, so this check also keeps the
            // remainder below from dividing by zero.
            if (!haveFormat) return QStringLiteral("data before fmt");
            if (size == 0 || size % blockAlign != 0) return QStringLiteral("data length");
            return QString();
        }
        // Chunks start at even offsets: a chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size % 2);
    }
    return QStringLiteral("no data chunk");
}

// The sounds a new location is set up with are files beside the program; the build writes them there.
TEST(DefaultSounds, EveryFileTheDefaultsNameIsAPlayableWavBesideTheProgram) {
    test::TempDir home;
    HostEnvironment env;
    env.variables.insert(QStringLiteral("HORVIK_HOME"), home.Path());
    env.variables.insert(QStringLiteral("HORVIK_SETTINGS"), home.File(QStringLiteral("settings")));
    SessionOptions options;
    options.programFolder = QStringLiteral(HORVIK_PROGRAM_DIR);
    options.dataFolder = home.File(QStringLiteral("Data"));
    Session session(options, env);
    ReadyCounter ready;
    test::ScriptedInteraction ui{ready};
    NoProgress progress;
    session.OpenDatabase(ui, progress);

    const Record& configuration = session.Location().Configuration();
    QStringList named;
    // Picks the sounds by their value, not by field name, so a sound added to the defaults later
    // is checked as well.
    for (int field = 0; field < configuration.Size(); ++field) {
        const QString value = configuration.Get(field).ToString();
        if (value.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive)) named << value;
    }
    // The clock-in, clock-out, fingerprint and alarm sounds at the least.
    EXPECT_GE(named.size(), 4);
    for (const QString& file : named) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(QStringLiteral(HORVIK_PROGRAM_DIR)).absolutePath()) << qPrintable(file);
        EXPECT_EQ(WavFault(file), QString()) << qPrintable(file);
    }
}

}  // namespace
}  // namespace horvik
