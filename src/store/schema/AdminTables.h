#pragma once

#include "store/schema/FieldList.h"

#include <vector>

namespace horvik {

class Database;
class Tdb;

// The system log of changes and events.
#define HORVIK_LOG_FIELDS(X)             \
    X(Link, "Link", schema::LinkKey())   \
    HORVIK_AUDIT_FIELDS(X)               \
    X(FileID, "FileID", schema::Text(8)) \
    X(Key, "Key", schema::Text(12))      \
    X(Code, "Code", schema::Integer())   \
    X(Data, "Data", schema::Memo())
HORVIK_DECLARE_FIELDS(LogTable, HORVIK_LOG_FIELDS)

// The report library: one report script per record.
#define HORVIK_USER_FIELDS(X)                        \
    X(Link, "Link", schema::LinkKey())               \
    HORVIK_AUDIT_FIELDS(X)                           \
    X(SPID, "SPID", schema::Word())                  \
    X(Group, "Group", schema::Text(30))              \
    X(ID, "ID", schema::Text(10))                    \
    X(Description, "Description", schema::Text(80))  \
    X(UserDefined, "UserDefined", schema::Boolean()) \
    X(Data, "Data", schema::Memo())
HORVIK_DECLARE_FIELDS(User, HORVIK_USER_FIELDS)

// Messages and their archive share one field list. Enumerations are registered by field name for the
// whole program, so the archive's priority field has a name of its own.
#define HORVIK_MESSAGE_FIELDS(X, PRIORITY)                 \
    X(Link, "Link", schema::LinkKey())                     \
    HORVIK_AUDIT_FIELDS(X)                                 \
    X(To, "To", schema::LinkField())                       \
    X(Read, "Read", schema::Boolean())                     \
    X(ReadDate, "ReadDate", schema::DateTimeField())       \
    X(ReplyTo, "Reply To", schema::LinkField())            \
    X(Priority, PRIORITY, schema::Enum("Low,Medium,High")) \
    X(From, "From", schema::LinkField())                   \
    X(Anonymous, "Anonymous", schema::Boolean())           \
    X(Subject, "Subject", schema::Text(30))                \
    X(Area, "Area", schema::LinkField())                   \
    X(Private, "Private", schema::Boolean())               \
    X(ReturnReceipt, "Return Receipt", schema::Boolean())  \
    X(KillSent, "Kill Sent", schema::Boolean())            \
    X(Msg, "Msg", schema::Memo())
#define HORVIK_MAIL_FIELDS(X) HORVIK_MESSAGE_FIELDS(X, "Priority")
#define HORVIK_SENT_FIELDS(X) HORVIK_MESSAGE_FIELDS(X, "SentPriority")
HORVIK_DECLARE_FIELDS(Mail, HORVIK_MAIL_FIELDS)
HORVIK_DECLARE_FIELDS(Sent, HORVIK_SENT_FIELDS)

// Security profiles. The Boolean right fields after Description are built when the table is opened.
#define HORVIK_SP_FIELDS(X)            \
    X(Link, "Link", schema::LinkKey()) \
    HORVIK_AUDIT_FIELDS(X)             \
    X(ID, "ID", schema::Text(12))      \
    X(Description, "Description", schema::Text(80))
HORVIK_DECLARE_FIELDS(SP, HORVIK_SP_FIELDS)

namespace schema {

inline constexpr int kSystemReportRights = 50;
inline constexpr int kUserReportRights = 50;

void DefineLog(TableDef& def);
void DescribeLog(Tdb& table);
void DefineUser(TableDef& def);
void DescribeUser(Tdb& table);
void DefineMail(TableDef& def);
void DescribeMail(Tdb& table);
void DefineSent(TableDef& def);
void DescribeSent(Tdb& table);

// The profile's rights follow what exists when SP is opened: FV/FA/FE/FD + name for each table given
// (in that order; the ID table is left out, the Log has FVLog only), then one right per command of the
// command catalogue in its order (except Login, Logout and MyTime, and names taken already, ignoring
// case), then "RPT" + the links of the system reports 1 to 50, then USERREPORT1 to USERREPORT50.
void DefineSp(const std::vector<const Tdb*>& tables, TableDef& def);
// The same with the tables of the database in the order they were added.
void DefineSp(const Database& db, TableDef& def);
void DescribeSp(Tdb& table);

// The right field of the system report with that link number ("RPT00000000001A").
[[nodiscard]] QString SystemReportRight(int number);
[[nodiscard]] QString UserReportRight(int number);

}  // namespace schema
}  // namespace horvik
