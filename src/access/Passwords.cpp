/*
 * Creates and checks stored passwords, and reads and writes the machine-wide password settings.
 * New passwords go through HashPassword; PasswordMatches tells the stored forms apart by their
 * prefix and verifies or unscrambles accordingly. NeedsRehash then tells the caller whether to
 * replace the stored text. Hashing and verifying both start libsodium first and fold the text
 * through HashInput, which must stay the same on both sides or existing hashes stop matching.
 */
#include "access/Passwords.h"

#include "core/HorvikError.h"
#include "core/Settings.h"

#include <sodium.h>

#include <QByteArray>

namespace horvik {

namespace {

const QString kMarker = QString::fromLatin1(kScrambleMarker);

// The result is kept in a static, so a failed start is remembered and each later call throws as
// well.
void InitSodium() {
    // Safe to call again; fails only when the library cannot find a source of randomness.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw HorvikError(QStringLiteral("The password library could not be started."));
}

// The text that is hashed: case-folded, so that "abc" and "ABC" give the same password.
QByteArray HashInput(const QString& plain) { return plain.toCaseFolded().toUtf8(); }

// Guarantees a key of full length, so the modulo by the key size in both directions never divides
// by zero.
QString EffectiveKey(const QString& key) {
    return key.size() == kScrambleKeyLength ? key : QString::fromLatin1(kDefaultScrambleKey);
}

}  // namespace

QString ScramblePassword(const QString& plain, const QString& key) {
    if (plain.isEmpty()) return QString();
    const QByteArray k = EffectiveKey(key).toLatin1();
    const QByteArray p = plain.toLatin1();
    QString out = kMarker;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const auto byte = static_cast<unsigned char>(p.at(i) ^ k.at(i % k.size()));
        // Padding to two digits keeps the pairs aligned for reading back: "A" (41 hex) with key
        // character "K" (4B) gives 0A, not A.
        out += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString UnscramblePassword(const QString& stored, const QString& key) {
    if (!stored.startsWith(kMarker)) return stored;
    const QByteArray k = EffectiveKey(key).toLatin1();
    const QString digits = stored.mid(kMarker.size());
    QByteArray plain;
    // Decoding ends at a lone last digit or a pair that is not hex, and returns what was read so
    // far. The key index counts pairs: at i = 52 it is 26 % 26 = 0, so the key starts over.
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        bool ok = false;
        const uint byte = digits.mid(i, 2).toUInt(&ok, 16);
        if (!ok) break;
        plain.append(
            static_cast<char>(static_cast<unsigned char>(byte) ^ static_cast<unsigned char>(k.at((i / 2) % k.size()))));
    }
    return QString::fromLatin1(plain);
}

QString HashPassword(const QString& plain) {
    if (plain.isEmpty()) return QString();
    InitSodium();
    const QByteArray input = HashInput(plain);
    char out[crypto_pwhash_STRBYTES];
    // The result carries its own random salt and cost limits. Hashing one password twice therefore
    // gives different texts, and a check must use the verify call instead of comparing strings.
    if (crypto_pwhash_str(out, input.constData(), static_cast<unsigned long long>(input.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw HorvikError(QStringLiteral("Not enough memory to store the password."));
    }
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored) { return stored.startsWith(QString::fromLatin1(crypto_pwhash_STRPREFIX)); }

bool PasswordMatches(const QString& stored, const QString& typed, const QString& scrambleKey) {
    if (stored.isEmpty()) return false;
    // The key matters for the scrambled form alone; a stored text without marker comes back
    // unchanged and is compared directly.
    if (!IsPasswordHash(stored))
        return typed.compare(UnscramblePassword(stored, scrambleKey), Qt::CaseInsensitive) == 0;
    InitSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray input = HashInput(typed);
    return crypto_pwhash_str_verify(hash.constData(), input.constData(),
                                    static_cast<unsigned long long>(input.size())) == 0;
}

bool NeedsRehash(const QString& stored) { return !stored.isEmpty() && !IsPasswordHash(stored); }

bool PasswordSettings::MatchesMasterPassword(const QString& typed) const {
    // Requires a hash, so a plain or scrambled text in this setting never works as a master
    // password, nor does an empty one.
    return IsPasswordHash(masterPasswordHash) && PasswordMatches(masterPasswordHash, typed, scrambleKey);
}

PasswordSettings ReadPasswordSettings(const Settings& settings) {
    PasswordSettings out;
    const QString key = settings.ReadText(SettingsScope::Machine, QString::fromLatin1(kSecurityKey),
                                          QString::fromLatin1(kScrambleKeySetting));
    // A key of another length leaves the default from PasswordSettings in place.
    if (key.size() == kScrambleKeyLength) out.scrambleKey = key;
    const QString initial = settings.ReadText(SettingsScope::Machine, QString::fromLatin1(kSecurityKey),
                                              QString::fromLatin1(kInitialAdminPasswordSetting));
    if (!initial.isEmpty()) out.initialAdminPassword = initial;
    out.masterPasswordHash = settings.ReadText(SettingsScope::Machine, QString::fromLatin1(kSecurityKey),
                                               QString::fromLatin1(kMasterPasswordSetting));
    return out;
}

void WriteMasterPassword(Settings& settings, const QString& plain) {
    // The hash is made before Write is entered, so if hashing throws, the earlier value stays.
    settings.Write(SettingsScope::Machine, QString::fromLatin1(kSecurityKey),
                   QString::fromLatin1(kMasterPasswordSetting), HashPassword(plain));
}

}  // namespace horvik
