/*
 * Supplies the sample table, its three records and the fixed formats and moment that make written
 * dBase files repeatable. SampleTable and SampleRecords belong together and must be given the same
 * memo choice, since the records set fields by name in the definition they receive. RunPython runs
 * a script in the interpreter named by the build, for checking the files with a second reader.
 */
#pragma once

#include "core/TextFormats.h"
#include "store/Record.h"
#include "store/TableDef.h"

#include <QLocale>
#include <QProcess>
#include <QString>

#include <vector>

namespace horvik::test {

// A table of every field kind with the names that the column rules change, and a few records of it.
inline TableDef SampleTable(bool withMemo) {
    // The order of the definitions is the order of the columns. Tests rely on it, for instance on
    // the memo being the last column of a record.
    TableDef def(QStringLiteral("Sample"));
    def.DefineLinkKey();
    def.DefineText(QStringLiteral("Name"), 20);
    def.DefineText(QStringLiteral("Password"), 20);
    // Both descriptions share their first ten letters once the space is removed, which forces a
    // clash of column names.
    def.DefineText(QStringLiteral("Description One"), 10);
    def.DefineText(QStringLiteral("Description Two"), 10);
    def.DefineText(QStringLiteral("To"), 5);
    def.DefineLink(QStringLiteral("Job"));
    def.DefineWord(QStringLiteral("Add Loc"));
    def.DefineDateTime(QStringLiteral("Add Date"));
    def.DefineInteger(QStringLiteral("Count"));
    def.DefineBoolean(QStringLiteral("Active"));
    def.DefineFloat(QStringLiteral("Production"), 10, 2);
    def.DefineMoney(QStringLiteral("Pay Rate"));
    def.DefineDate(QStringLiteral("Hired"));
    def.DefineTime(QStringLiteral("Start"));
    def.DefineEnum(QStringLiteral("Time HT"), QStringLiteral("Regular,Overtime,Jury Duty"));
    def.DefineBlob(QStringLiteral("Print"));
    if (withMemo) def.DefineMemo(QStringLiteral("Notes"));
    return def;
}

// Each record is created against the address of def, so the definition has to outlive the returned
// records.
inline std::vector<Record> SampleRecords(const TableDef& def, bool withMemo) {
    std::vector<Record> records;
    const auto add = [&](const QString& link, const QString& name, int count, bool active, double production,
                         double rate, DateTime when, int type, const QString& notes) {
        Record r(&def);
        r.Set(QStringLiteral("Link"), link);
        r.Set(QStringLiteral("Name"), name);
        r.Set(QStringLiteral("Password"), QStringLiteral("secret"));
        // The two clashing columns get different ends of the name, Ann and ble for the first
        // record, so that mixing them up would show.
        r.Set(QStringLiteral("Description One"), name.left(3));
        r.Set(QStringLiteral("Description Two"), name.right(3));
        r.Set(QStringLiteral("To"), QStringLiteral("Bob"));
        r.Set(QStringLiteral("Job"), QStringLiteral("000100000010"));
        r.Set(QStringLiteral("Add Loc"), 1);
        r.Set(QStringLiteral("Add Date"), when);
        r.Set(QStringLiteral("Count"), count);
        r.Set(QStringLiteral("Active"), active);
        r.Set(QStringLiteral("Production"), production);
        r.Set(QStringLiteral("Pay Rate"), Money::FromDouble(rate));
        r.Set(QStringLiteral("Hired"), when.DatePart());
        r.Set(QStringLiteral("Start"), when.TimePart());
        r.Set(QStringLiteral("Time HT"), type);
        r.Set(QStringLiteral("Print"), QByteArray("\x01\x02", 2));
        // Without a memo the table has no Notes field to set.
        if (withMemo) r.Set(QStringLiteral("Notes"), notes);
        records.push_back(r);
    };
    add(QStringLiteral("000100000001"), QStringLiteral("Ann Able"), 42, true, 12.5, 18.25,
        DateTime::FromParts(2026, 12, 7, 8, 30, 15), 0, QString());
    // The memo of 600 characters is longer than one 512-byte block. The record also covers a
    // negative count and zero amounts.
    add(QStringLiteral("000100000002"), QStringLiteral("Bob Baker-Smith Jr."), -7, false, 0, 0,
        DateTime::FromParts(2025, 1, 31, 17, 5, 0), 2, QString(600, QLatin1Char('x')));
    // Covers letters outside ASCII, a zero date, a third decimal that two-decimal columns drop,
    // and a line break within a memo. The link ends in hexadecimal A, number 10.
    add(QStringLiteral("00020000000A"), QStringLiteral("Zoë Ünal"), 123456, true, 1234567.891, 99999.99, DateTime(), 1,
        QStringLiteral("Line one\r\nline two"));
    return records;
}

inline DisplayFormats BritishFormats() { return DisplayFormats(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
inline DateTime SampleNow() { return DateTime::FromParts(2026, 12, 16, 10, 15, 20); }

// The Python interpreter with the dBase readers, as the build found it; empty when there is none.
inline QString Python() { return QStringLiteral(HORVIK_PYTHON3); }

// Runs a Python script with arguments; its standard output, or the failure with standard error.
inline QString RunPython(const QString& script, const QStringList& args, QString* error) {
    QProcess p;
    // With -c the script itself is an argument, and the entries of args reach it from sys.argv[1]
    // on.
    p.start(Python(), QStringList{QStringLiteral("-c"), script} + args);
    // Waits up to 60 seconds. A failed start, a timeout and a non-zero exit code all give an empty
    // result, with error set to whatever standard error holds, which may be nothing.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace horvik::test
