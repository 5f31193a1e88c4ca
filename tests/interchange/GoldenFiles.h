#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTextStream>

#include <ostream>
#include <string>
#include <vector>

namespace horvik::test {

// A golden case is a folder of the test data whose name starts with the suite's prefix, with a file
// "options" (one key=value a line) and the expected bytes in "expected". With HORVIK_REGENERATE_GOLDEN=1
// the expected file is written from the output instead.
struct GoldenCase {
    std::string name;
};

inline void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

inline std::vector<GoldenCase> ListGoldenCases(const char* prefix) {
    std::vector<GoldenCase> cases;
    const QDir data(QStringLiteral(HORVIK_TEST_DATA));
    for (const QString& name :
         data.entryList({QString::fromLatin1(prefix) + QLatin1Char('*')}, QDir::Dirs, QDir::Name)) {
        cases.push_back({name.toStdString()});
    }
    return cases;
}

inline QString GoldenCaseFile(const GoldenCase& c, const QString& file) {
    return QStringLiteral(HORVIK_TEST_DATA "/") + QString::fromStdString(c.name) + QLatin1Char('/') + file;
}

inline QMap<QString, QString> ReadGoldenOptions(const GoldenCase& c) {
    QMap<QString, QString> options;
    QFile f(GoldenCaseFile(c, QStringLiteral("options")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return options;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) options.insert(line.left(eq), line.mid(eq + 1));
    }
    return options;
}

// Compares the output with the case's expected bytes, or writes them when regenerating.
inline void ExpectGolden(const GoldenCase& c, const QByteArray& got) {
    const QString expectedPath = GoldenCaseFile(c, QStringLiteral("expected"));
    if (qEnvironmentVariableIntValue("HORVIK_REGENERATE_GOLDEN") == 1) {
        QFile f(expectedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(got);
        return;
    }
    QFile f(expectedPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing " << expectedPath.toStdString();
    EXPECT_EQ(got.toStdString(), f.readAll().toStdString());
}

// The test name of a case: its folder name with underscores for dashes.
inline std::string GoldenCaseName(const ::testing::TestParamInfo<GoldenCase>& param) {
    std::string n = param.param.name;
    for (char& ch : n) {
        if (ch == '-') ch = '_';
    }
    return n;
}

}  // namespace horvik::test
