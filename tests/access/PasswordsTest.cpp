/*
 * Checks the forms a password can be stored in, the settings that go with them, and what the
 * database and its log make of a password. The first tests call the functions directly, with
 * settings held in memory. The later ones store employees and log in through the dialog model.
 * There an older form that matches is replaced by a hash in the employee's record, and that write
 * leaves a masked entry in the log.
 */
#include "access/AccessFixture.h"
#include "access/IdentifyDialog.h"
#include "access/Passwords.h"
#include "core/Settings.h"
#include "store/ChangeText.h"
#include "store/schema/LocTable.h"

#include <QRegularExpression>

namespace horvik::test {
namespace {

// A key with plain consecutive letters, so the expected hex digits can be worked out by hand. It
// is also long enough to be accepted from the settings.
const QString kAlphabetKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

TEST(PasswordForms, TheScrambledFormIsTheMarkerAndTwoHexDigitsPerCharacter) {
    struct Case {
        QString plain;
        QString stored;
    };
    // Each character is combined with the key character at its place by exclusive or. In "AB1" the
    // first two equal the key and give 00 00, and "1" (31) with "C" (43) gives 72. The 27 times
    // "A" run from 00 against "A" to 1B against "Z", then 00 again as the key restarts. An empty
    // password stays empty and gets no marker.
    const Case cases[] = {
        {QString(), QString()},
        // Lower-case letters differ from the key's capitals by 0x20 only.
        {QStringLiteral("abc"), QStringLiteral("||ENCR||202020")},
        {QStringLiteral("AB1"), QStringLiteral("||ENCR||000072")},
        // The 27th character starts the key again.
        {QString(27, QLatin1Char('A')), QStringLiteral("||ENCR||") + QStringLiteral("000302050407060908") +
                                            QStringLiteral("0B0A0D0C0F0E111013121514171619181B00")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScramblePassword(c.plain, kAlphabetKey), c.stored) << c.plain.toStdString();
        // Exclusive or undoes itself, so the same key must give back the plain text exactly, case
        // included.
        EXPECT_EQ(UnscramblePassword(c.stored, kAlphabetKey), c.plain);
    }
    // A text without the marker is the password itself.
    EXPECT_EQ(UnscramblePassword(QStringLiteral("tiger"), kAlphabetKey), QStringLiteral("tiger"));
    // Three lower-case letters take six digits with the program's own key as well.
    const QString stored = ScramblePassword(QStringLiteral("xyz"), QString::fromLatin1(kDefaultScrambleKey));
    // Checks only the shape, with capital hex digits, so the test does not depend on the value of
    // the key.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\|\\|ENCR\\|\\|[0-9A-F]{6}$")).match(stored).hasMatch());
}

TEST(PasswordForms, EveryStoredFormIsComparedIgnoringCase) {
    const QString key = QString::fromLatin1(kDefaultScrambleKey);
    struct Form {
        const char* label;
        QString stored;
    };
    // One password in three forms, each tried with the same typed texts, so no form may be
    // stricter or looser than the others.
    const Form forms[] = {
        {"hash", HashPassword(QStringLiteral("Secret1"))},
        {"plain", QStringLiteral("Secret1")},
        {"scrambled", ScramblePassword(QStringLiteral("Secret1"), key)},
    };
    struct Typed {
        const char* typed;
        bool matches;
    };
    // Case is ignored but nothing is trimmed: "Secret1 " with a space at the end is refused, and
    // so is an empty text.
    const Typed typings[] = {
        {"Secret1", true}, {"secret1", true}, {"SECRET1", true}, {"Secret2", false}, {"Secret1 ", false}, {"", false},
    };
    for (const Form& f : forms) {
        for (const Typed& t : typings) {
            EXPECT_EQ(PasswordMatches(f.stored, QString::fromLatin1(t.typed), key), t.matches)
                << f.label << " typed \"" << t.typed << "\"";
        }
    }
    // Nobody passes a check against no password, not even with nothing typed.
    EXPECT_FALSE(PasswordMatches(QString(), QString(), key));
    EXPECT_FALSE(PasswordMatches(QString(), QStringLiteral("x"), key));
}

TEST(PasswordForms, TheHashHoldsNeitherThePasswordNorAReversibleForm) {
    const QString plain = QStringLiteral("Tr0ub4dor");
    const QString hash = HashPassword(plain);
    EXPECT_TRUE(IsPasswordHash(hash));
    // A new hash must not ask to be replaced, or each log-in would write the employee's record
    // again.
    EXPECT_FALSE(NeedsRehash(hash));
    EXPECT_FALSE(hash.contains(plain, Qt::CaseInsensitive));
    // Both sides are folded because passwords match in any case; getting the text back in other
    // letters would give it away just as well.
    EXPECT_NE(UnscramblePassword(hash, QString::fromLatin1(kDefaultScrambleKey)).toCaseFolded(), plain.toCaseFolded());
    // Salted: the same password never gives the same text twice.
    EXPECT_NE(HashPassword(plain), hash);
    // No password is stored as an empty text and not as the hash of one, so a record without a
    // password can be told apart.
    EXPECT_TRUE(HashPassword(QString()).isEmpty());
    // Both older forms ask to be replaced, which is what starts the upgrade at log-in.
    EXPECT_TRUE(NeedsRehash(plain));
    EXPECT_TRUE(NeedsRehash(ScramblePassword(plain, kAlphabetKey)));
}

TEST(PasswordForms, SettingsFallBackToTheirDefaultsAndKeepTheMasterPasswordHashed) {
    MemorySettings store;
    // Nothing has been written yet, so every value here is a default.
    PasswordSettings read = ReadPasswordSettings(store);
    EXPECT_EQ(read.scrambleKey, QString::fromLatin1(kDefaultScrambleKey));
    EXPECT_EQ(read.scrambleKey.size(), kScrambleKeyLength);
    EXPECT_EQ(read.initialAdminPassword, QStringLiteral("ADMIN"));
    // Without a master password nothing matches, and an empty text must not match the empty
    // setting.
    EXPECT_FALSE(read.MatchesMasterPassword(QString()));

    const QString security = QString::fromLatin1(kSecurityKey);
    // Nine characters are too few for a key. The setting is passed over and the default stays in
    // use, as checked below.
    store.Write(SettingsScope::Machine, security, QStringLiteral("ScrambleKey"), QStringLiteral("TOO SHORT"));
    store.Write(SettingsScope::Machine, security, QStringLiteral("InitialAdminPassword"), QStringLiteral("Start99"));
    WriteMasterPassword(store, QStringLiteral("Opens9"));
    // The settings are read again because the earlier result is a snapshot and does not follow the
    // store.
    read = ReadPasswordSettings(store);
    EXPECT_EQ(read.scrambleKey, QString::fromLatin1(kDefaultScrambleKey));
    EXPECT_EQ(read.initialAdminPassword, QStringLiteral("Start99"));
    // WriteMasterPassword does the hashing itself; the caller hands over the plain text.
    EXPECT_TRUE(IsPasswordHash(read.masterPasswordHash));
    EXPECT_TRUE(read.MatchesMasterPassword(QStringLiteral("OPENS9")));
    EXPECT_FALSE(read.MatchesMasterPassword(QStringLiteral("Opens")));

    store.Write(SettingsScope::Machine, security, QStringLiteral("ScrambleKey"), kAlphabetKey);
    // The right length is accepted, so the fallback above was due to the length and not to the
    // setting being ignored.
    EXPECT_EQ(ReadPasswordSettings(store).scrambleKey, kAlphabetKey);
    // Writing an empty text takes the master password away. Afterwards an empty typed text must
    // still be refused.
    WriteMasterPassword(store, QString());
    EXPECT_FALSE(ReadPasswordSettings(store).MatchesMasterPassword(QString()));
}

using StoredPasswords = AccessFixture;

TEST_F(StoredPasswords, TheHashFitsThePasswordField) {
    const int size = m_data->Per().Def().Field(Per::Password).size;
    // A hash cut to the size of the field would no longer match its password and would lock the
    // employee out.
    EXPECT_GE(size, HashPassword(QString(40, QLatin1Char('x'))).size());
    // This mark on the field is what makes the change texts mask its value.
    EXPECT_TRUE(m_data->Per().Def().Field(Per::Password).secret);
}

TEST_F(StoredPasswords, OlderFormsAreReplacedByTheHashAtTheFirstLogIn) {
    struct Case {
        const char* id;
        QString stored;
    };
    const Case cases[] = {
        {"PLAIN", QStringLiteral("Apple7")},
        {"SCRAMBLED", ScramblePassword(QStringLiteral("Apple7"), m_passwords.scrambleKey)},
    };
    // Each case adds its own employee, so the second does not meet a record that was upgraded
    // already.
    for (const Case& c : cases) {
        const QString link = AddEmployee(QString::fromLatin1(c.id), c.stored);
        IdentifyDialogModel model(*m_user, m_location->Configuration(), m_passwords, IdentifyPurpose::LogIn);
        // Without a password box TryAccept would pass without looking at the password, and the
        // test would say nothing about the comparison.
        ASSERT_TRUE(model.AsksPassword());
        ASSERT_TRUE(model.SelectById(QString::fromLatin1(c.id)));
        // Typed in other letters than stored, so the upgrade must follow from a match that ignores
        // case.
        model.SetPassword(QStringLiteral("APPLE7"));
        ASSERT_TRUE(model.TryAccept(m_interaction)) << c.id;

        const QString now = StoredPassword(link);
        EXPECT_TRUE(IsPasswordHash(now)) << c.id;
        EXPECT_TRUE(PasswordMatches(now, QStringLiteral("apple7"), m_passwords.scrambleKey)) << c.id;
        // Takes the last entry, so the upgrade has to be the latest thing logged when the dialog
        // accepts.
        const Record change = LogEntries().back();
        EXPECT_EQ(change.Int(LogTable::Code), 2) << c.id;
        EXPECT_EQ(change.Text(LogTable::Key), link) << c.id;
        // A change lists the field name, the old value and the new one. Both values are masked, so
        // the entry shows that the password changed but not from what to what.
        EXPECT_TRUE(change.Text(LogTable::Data).endsWith(QStringLiteral("\r\nPassword\r\n********\r\n********\r\n")))
            << change.Text(LogTable::Data).toStdString();
    }
    // A hash is left as it is.
    const QString hashed = AddEmployee(QStringLiteral("HASHED"), HashPassword(QStringLiteral("Pear8")));
    const QString before = StoredPassword(hashed);
    IdentifyDialogModel model(*m_user, m_location->Configuration(), m_passwords, IdentifyPurpose::LogIn);
    ASSERT_TRUE(model.SelectById(QStringLiteral("HASHED")));
    model.SetPassword(QStringLiteral("pear8"));
    ASSERT_TRUE(model.TryAccept(m_interaction));
    // Comparing the texts is a strict check: because of the salt, even a new hash of the same
    // password would differ.
    EXPECT_EQ(StoredPassword(hashed), before);
}

TEST_F(StoredPasswords, TheLogNeverHoldsAPasswordOrItsHash) {
    // Stored as plain text so that the log-in below has something to upgrade and adds its own
    // entry.
    const QString link = AddEmployee(QStringLiteral("MARY"), QStringLiteral("Plain9"));
    IdentifyDialogModel model(*m_user, m_location->Configuration(), m_passwords, IdentifyPurpose::LogIn);
    ASSERT_TRUE(model.SelectById(QStringLiteral("MARY")));
    model.SetPassword(QStringLiteral("plain9"));
    ASSERT_TRUE(model.TryAccept(m_interaction));
    // Each hash is kept before the next change overwrites it. It could not be made again later,
    // since the salt would differ.
    const QString upgraded = StoredPassword(link);
    StorePassword(m_data->Per(), link, QStringLiteral("Other8"));
    const QString changed = StoredPassword(link);
    StorePassword(m_data->Per(), link, QString());
    EXPECT_TRUE(StoredPassword(link).isEmpty());

    const std::vector<Record> log = LogEntries();
    int passwordLines = 0;
    for (const Record& entry : log) {
        const QString data = entry.Text(LogTable::Data);
        // Looks for both plain passwords and both hashes in every entry, ignoring case.
        for (const QString& secret : {QStringLiteral("Plain9"), QStringLiteral("Other8"), upgraded, changed}) {
            EXPECT_FALSE(data.contains(secret, Qt::CaseInsensitive)) << data.toStdString();
        }
        // Catches a hash that was not kept above, by the name of the method inside its text.
        EXPECT_FALSE(data.contains(QStringLiteral("argon2"))) << data.toStdString();
        if (data.contains(QStringLiteral("\r\nPassword\r\n"))) ++passwordLines;
    }
    // The add, the upgrade, the change and the removal all say that the password changed.
    EXPECT_EQ(passwordLines, 4);
    // After a removal the line for the new value is empty instead of masked, so the log tells a
    // removal from a change.
    EXPECT_TRUE(log.back().Text(LogTable::Data).endsWith(QStringLiteral("Password\r\n********\r\n\r\n")));
}

TEST_F(StoredPasswords, ChangeTextsMaskSecretsAndKeepEverythingElse) {
    Tdb& per = m_data->Per();
    // The image stays in memory; the texts are built from it without writing a record.
    Record r = per.NewImage();
    r.Set(Per::ID, Value(QStringLiteral("ZED")));
    r.Set(Per::Name, Value(QStringLiteral("Zed")));
    r.Set(Per::Password, Value(QStringLiteral("hunter2")));
    const QString added = AddedRecordText(per, r, {});
    // An added record is listed as pairs of field name and value, in the order of the fields.
    EXPECT_TRUE(added.startsWith(QStringLiteral("ID\r\nZED\r\nName\r\nZed\r\n"))) << added.toStdString();
    EXPECT_TRUE(added.contains(QStringLiteral("\r\nPassword\r\n********\r\n"))) << added.toStdString();
    EXPECT_FALSE(added.contains(QStringLiteral("hunter2")));

    Record changed = r;
    changed.Set(Per::Name, Value(QStringLiteral("Zed Z")));
    // Only fields that differ are listed. The password is the same in both images, so it is not
    // mentioned, not even masked.
    EXPECT_EQ(ChangeText(per, r, changed, {}), QStringLiteral("Name\r\nZed\r\nZed Z\r\n"));
    changed.Set(Per::Password, Value(QStringLiteral("hunter3")));
    // The two passwords differ but their masks look alike, so the decision to list the field must
    // be made on the real values before masking.
    EXPECT_EQ(ChangeText(per, r, changed, {}),
              QStringLiteral("Name\r\nZed\r\nZed Z\r\nPassword\r\n********\r\n********\r\n"));
    // Starts from r again and not from changed, so the new name does not appear in the text.
    Record cleared = r;
    cleared.Set(Per::Password, Value(QString()));
    // An empty value is left empty and not masked, which here shows that the password was removed.
    EXPECT_EQ(ChangeText(per, r, cleared, {}), QStringLiteral("Password\r\n********\r\n\r\n"));
    // Other tables' fields of the same name are no secrets unless declared so.
    Record loc = m_data->Loc().NewImage();
    loc.Set(Loc::Password, Value(QStringLiteral("open")));
    EXPECT_TRUE(AddedRecordText(m_data->Loc(), loc, {}).contains(QStringLiteral("Password\r\nopen\r\n")));
}

}  // namespace
}  // namespace horvik::test
