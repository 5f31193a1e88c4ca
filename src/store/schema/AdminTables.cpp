/*
 * Builds the definitions of the log, report, mail and security profile tables and the captions and
 * screens shown for them. The Define functions first apply the field list from the header and then
 * add indexes that refer to those fields by name. DefineSp goes further and derives Boolean fields
 * from the tables and commands it finds, so the order of its steps fixes the order of the fields.
 */
#include "store/schema/AdminTables.h"

#include "core/CommandCatalogue.h"
#include "store/Database.h"
#include "store/Tdb.h"

namespace horvik::schema {

namespace {

const QString kMailInfoExpression = QStringLiteral("[subject]+\" \"+dtos([add date])+\" \"+ttos([add date])");

// Mail and its archive share one field list, so these field names exist in both; call it after the
// fields are defined.
void DefineMessageIndexes(TableDef& def) {
    def.DefineIndex(QStringLiteral("DateTime"), QStringLiteral("Add Date"));
    // Unread messages of one recipient lie together, ordered by the date they were added.
    def.DefineIndex(QStringLiteral("Recv"), QStringLiteral("Read,To,Add Date"));
}

bool SameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

void DefineLog(TableDef& def) {
    DefineLogTableFields(def);
    // Entries for one record lie together, in the order of their dates.
    def.DefineIndex(QStringLiteral("Rec"), QStringLiteral("FileID,Key,UpdDate"));
}

void DescribeLog(Tdb& table) {
    table.screenClass = QStringLiteral("TChgLogForm");
    table.recordCaption = QStringLiteral("System Log");
    table.infoExpression =
        QStringLiteral("\"Location: \"+str([Add Loc])+\" \"+dtos([Add Date])+\" \"+ttos([Add Date])");
}

void DefineUser(TableDef& def) {
    DefineUserFields(def);
    def.DefineIndex(QStringLiteral("Descr"), QStringLiteral("Description"), kIndexCaseInsensitive);
}

void DescribeUser(Tdb& table) {
    table.screenClass = QStringLiteral("TResoForm");
    table.recordCaption = QStringLiteral("User Report");
}

void DefineMail(TableDef& def) {
    DefineMailFields(def);
    DefineMessageIndexes(def);
}

void DescribeMail(Tdb& table) {
    table.screenClass = QStringLiteral("TMailScr");
    table.recordCaption = QStringLiteral("Electronic Mail");
    table.infoExpression = kMailInfoExpression;
}

void DefineSent(TableDef& def) {
    DefineSentFields(def);
    DefineMessageIndexes(def);
}

void DescribeSent(Tdb& table) {
    // The archive has a screen of its own, with filters and the body search.
    table.screenClass = QStringLiteral("TSentScr");
    table.recordCaption = QStringLiteral("Sent / Recieved Mail");
    table.infoExpression = kMailInfoExpression;
}

QString SystemReportRight(int number) {
    // Twelve hexadecimal digits, padded with zeros: 50 is 32 in hexadecimal and gives
    // RPT000000000032.
    return QStringLiteral("RPT") + QStringLiteral("%1").arg(number, 12, 16, QLatin1Char('0')).toUpper();
}

// Decimal and without padding, unlike the system reports: 50 gives USERREPORT50.
QString UserReportRight(int number) { return QStringLiteral("USERREPORT") + QString::number(number); }

void DefineSp(const std::vector<const Tdb*>& tables, TableDef& def) {
    DefineSPFields(def);
    for (const Tdb* table : tables) {
        const QString& name = table->TableName();
        if (SameName(name, "ID")) continue;
        // A table In gets FVIn, FAIn, FEIn and FDIn, in that order.
        def.DefineBoolean(QStringLiteral("FV") + name);
        if (SameName(name, "Log")) continue;
        def.DefineBoolean(QStringLiteral("FA") + name);
        def.DefineBoolean(QStringLiteral("FE") + name);
        def.DefineBoolean(QStringLiteral("FD") + name);
    }
    // Runs after the tables because the check below looks for their rights: with a table In, the
    // command "feIn" finds FEIn and adds nothing.
    for (const CommandInfo& command : CommandCatalogue()) {
        const QString name = QString::fromLatin1(command.name);
        if (SameName(name, "Login") || SameName(name, "Logout") || SameName(name, "MyTime")) continue;
        // Views and edits of tables ("fvTimes", "feIn") reuse the table rights.
        if (!def.HasField(name)) def.DefineBoolean(name.toUpper());
    }
    // The number of fields is fixed, however many reports exist. Raising kSystemReportRights moves
    // the user report fields to later positions.
    for (int n = 1; n <= kSystemReportRights; ++n) def.DefineBoolean(SystemReportRight(n));
    for (int n = 1; n <= kUserReportRights; ++n) def.DefineBoolean(UserReportRight(n));
    def.DefineIndex(QStringLiteral("ID"), QStringLiteral("ID"), kIndexUnique);
}

void DefineSp(const Database& db, TableDef& def) {
    // The pointers are borrowed from the database and serve only for this call.
    std::vector<const Tdb*> tables;
    for (const auto& table : db.Tables()) tables.push_back(table.get());
    DefineSp(tables, def);
}

void DescribeSp(Tdb& table) {
    table.screenClass = QStringLiteral("TSecScr");
    table.recordCaption = QStringLiteral("Security Profile");
}

}  // namespace horvik::schema
