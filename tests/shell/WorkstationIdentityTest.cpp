/*
 * Checks how the workstation and user names are derived from environment variables and the host
 * name. Each table row fills a HostEnvironment by hand, so the machine running the tests has no
 * influence, and compares both names after trimming and upper-casing.
 */
#include "shell/WorkstationIdentity.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace horvik {
namespace {

struct IdentityCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    const char* hostName;
    const char* workstation;
    const char* user;
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

// The computer name comes from COMPUTERNAME and falls back to the host name; the user comes from
// USERNAME, then USER, then LOGNAME. A value that is blank after trimming counts as missing, so "
// " leads to "Host1" and then "HOST1". With nothing known both names are empty, and that is not an
// error.
const IdentityCase kCases[] = {
    {"WindowsVariablesTrimmedUpper",
     {{"COMPUTERNAME", " front-desk "}, {"USERNAME", "\tjdoe "}, {"USER", "root"}},
     "ignored",
     "FRONT-DESK",
     "JDOE"},
    {"HostNameWithoutComputerName", {{"USER", "anna"}}, " clock-pc ", "CLOCK-PC", "ANNA"},
    {"BlankComputerNameFallsBack",
     {{"COMPUTERNAME", "  "}, {"USERNAME", ""}, {"LOGNAME", "bob"}},
     "Host1",
     "HOST1",
     "BOB"},
    {"UserBeforeLogName", {{"USER", "carl"}, {"LOGNAME", "other"}}, "h", "H", "CARL"},
    {"NothingKnown", {}, "", "", ""},
};

class WorkstationIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(WorkstationIdentityTest, NamesFromTheEnvironment) {
    const IdentityCase& c = GetParam();
    HostEnvironment env;
    // Variables a row does not list stay absent from the map, which is a different case from the
    // empty USERNAME in the third row.
    for (const auto& [name, value] : c.variables)
        env.variables.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    env.hostName = QString::fromUtf8(c.hostName);

    WorkstationIdentity identity = WorkstationIdentity::From(env);

    EXPECT_EQ(identity.workstationName.toStdString(), c.workstation);
    EXPECT_EQ(identity.userName.toStdString(), c.user);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkstationIdentityTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<IdentityCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace horvik
