#pragma once

#include <QString>

namespace horvik {

class Settings;

// Passwords are kept as salted argon2id hashes of their case-folded text, so the comparison ignores
// case as it always did while nothing stored can be turned back into the password. Two older forms are
// still read: the password itself (no marker) and the scrambled form behind "||ENCR||". Both are
// replaced by the hash at the first successful check.

inline constexpr const char* kScrambleMarker = "||ENCR||";
inline constexpr int kScrambleKeyLength = 26;

// The older reversible form: "||ENCR||" and two upper-case hex digits per character, each the
// character's Latin-1 code combined by exclusive-or with the key's characters in turn. Kept for the
// values that must be read back (a server log-in) and for reading older data; an empty text stays empty.
[[nodiscard]] QString ScramblePassword(const QString& plain, const QString& key);
// The password of a stored text: scrambled texts are unscrambled, anything else is the password itself.
[[nodiscard]] QString UnscramblePassword(const QString& stored, const QString& key);

// The stored form of a new password; empty stays empty. Throws HorvikError when the hash cannot be made
// (the machine is out of memory).
[[nodiscard]] QString HashPassword(const QString& plain);
[[nodiscard]] bool IsPasswordHash(const QString& stored);
// Whether the typed text is the stored password, ignoring case, in any of the three forms. An empty
// stored password matches nothing: an employee without one cannot pass a password check.
[[nodiscard]] bool PasswordMatches(const QString& stored, const QString& typed, const QString& scrambleKey);
// A stored password in one of the older forms, to be replaced by its hash.
[[nodiscard]] bool NeedsRehash(const QString& stored);

// Machine-wide values under "Software\Horvik5\Security".
inline constexpr const char* kSecurityKey = "Security";
// The key of the scrambled form (26 characters; another length is ignored).
inline constexpr const char* kScrambleKeySetting = "ScrambleKey";
inline constexpr const char* kDefaultScrambleKey = "Q7MRWX2KZPL4TBN9VHD3JFC8SY";
// The password a new administrator gets; the warning to change it shows while it still verifies.
inline constexpr const char* kInitialAdminPasswordSetting = "InitialAdminPassword";
inline constexpr const char* kDefaultInitialAdminPassword = "ADMIN";
// The hash of the location master password: it opens the identity dialog for an employee of the
// ADMIN profile. Kept with the machine's configuration; absent or empty means none.
inline constexpr const char* kMasterPasswordSetting = "MasterPassword";

struct PasswordSettings {
    QString scrambleKey = QString::fromLatin1(kDefaultScrambleKey);
    QString initialAdminPassword = QString::fromLatin1(kDefaultInitialAdminPassword);
    QString masterPasswordHash;

    // Whether a master password is set and the typed text is it, ignoring case.
    [[nodiscard]] bool MatchesMasterPassword(const QString& typed) const;
};

// The values as stored, each falling back to its default.
[[nodiscard]] PasswordSettings ReadPasswordSettings(const Settings& settings);
// Stores the master password's hash; an empty password removes it. Throws HorvikError when the
// machine-wide value cannot be written.
void WriteMasterPassword(Settings& settings, const QString& plain);

}  // namespace horvik
