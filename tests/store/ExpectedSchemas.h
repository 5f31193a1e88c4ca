#pragma once

#include <string>
#include <vector>

namespace horvik::test {

// A field written out by hand, apart from the schema code: its name and its kind in words
// ("Text(30), required", "Float(7, 2)", "Enum \"Job,Phase\"", "audit block" for the eight audit fields).
struct ExpectedField {
    const char* name;
    const char* kind;
};

// An index: its name, its comma list of fields and its options in words ("key, unique, case-insensitive").
struct ExpectedIndex {
    const char* name;
    const char* fields;
    const char* options;
};

struct ExpectedTable {
    const char* name;
    std::vector<ExpectedField> fields;
    std::vector<ExpectedIndex> indexes;
    const char* screenClass;
    const char* recordCaption;
    const char* keyField;
    const char* infoExpression;
    int blockSize;
};

// Every table of a new database except SP and ID, whose trailing fields are built at open.
const std::vector<ExpectedTable>& ExpectedTables();

// The hours types in stored order.
inline constexpr const char* kExpectedHoursTypes =
    "Regular,Overtime,DoubleTime,Lunch,Break,Pause,Sick,Holiday,Vacation,Bereavement,Military,Personal,"
    "Disability,Jury Duty,On Call,Shift Differential 1,Shift Differential 2,Other,COVID";

}  // namespace horvik::test
