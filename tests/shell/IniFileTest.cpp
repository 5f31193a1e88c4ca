/*
 * Feeds the INI reader raw bytes, or a real file in a temporary folder, and checks what a lookup
 * by section and key returns. Lookups go through one helper that turns the optional result into
 * UTF-8 text, so the expected strings are written as UTF-8 bytes whatever the encoding of the
 * input.
 */
#include "shell/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

#include "support/TempDir.h"

namespace horvik {
namespace {

std::string ValueOf(const IniFile& ini, const char* section, const char* key) {
    std::optional<QString> v = ini.Value(QString::fromUtf8(section), QString::fromUtf8(key));
    return v ? v->toStdString() : std::string("<none>");
}

TEST(IniFileTest, SectionsKeysAndValuesAsWindowsReadsThem) {
    IniFile ini = IniFile::Parse(
        "\xEF\xBB\xBF; site configuration\r\n"
        "Server=outside@0.0.0.0\r\n"
        "[Other]\r\n"
        "Server=other@10.0.0.2\r\n"
        "[ datalocation ]\r\n"
        "  accessmethod = 0 \r\n"
        "# a comment\r\n"
        "SERVER=\"Main Server@10.0.0.1\"\r\n"
        "Server=second@10.0.0.3\r\n"
        "Path=c:\\horvik\\data\\\r\n"
        "broken line without equals\r\n"
        "Empty=\r\n");

    EXPECT_EQ(ValueOf(ini, "DataLocation", "AccessMethod"), "0");
    EXPECT_EQ(ValueOf(ini, "DataLocation", "Server"), "Main Server@10.0.0.1") << "first of repeated keys wins";
    EXPECT_EQ(ValueOf(ini, "DataLocation", "Path"), "c:\\horvik\\data\\") << "backslashes are not escapes";
    EXPECT_EQ(ValueOf(ini, "DataLocation", "Empty"), "");
    EXPECT_EQ(ValueOf(ini, "DataLocation", "Missing"), "<none>");
    EXPECT_EQ(ValueOf(ini, "Other", "Server"), "other@10.0.0.2");
    // The empty section name reaches the line that stands before the first header.
    EXPECT_EQ(ValueOf(ini, "", "Server"), "outside@0.0.0.0");
}

TEST(IniFileTest, SingleByteTextIsWindows1252) {
    // Byte FC is ü and byte 80 is € in Windows-1252; the expected text holds their UTF-8 forms, C3
    // BC and E2 82 AC.
    IniFile ini = IniFile::Parse("[DataLocation]\nServer=B\xFCro\x80@10.0.0.1\n");
    EXPECT_EQ(ValueOf(ini, "DataLocation", "Server"), "B\xC3\xBCro\xE2\x82\xAC@10.0.0.1");
}

TEST(IniFileTest, LoadReadsAFileAndMissesNothingElse) {
    test::TempDir dir;
    QFile f(dir.File(QStringLiteral("horvik.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[DataLocation]\nServer=x@1.2.3.4\n");
    // Closing flushes the buffered text, so Load, which opens the file by name, finds it on disk.
    f.close();

    std::optional<IniFile> ini = IniFile::Load(f.fileName());
    ASSERT_TRUE(ini.has_value());
    EXPECT_EQ(ValueOf(*ini, "DataLocation", "Server"), "x@1.2.3.4");
    EXPECT_FALSE(IniFile::Load(dir.File(QStringLiteral("absent.ini"))).has_value());
}

}  // namespace
}  // namespace horvik
