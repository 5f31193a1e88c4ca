/*
 * Prints the help texts of horvikctl from three sources: the usage string, the two constant tables
 * here, and the command table behind Commands(). PrintHelp lists everything as plain text,
 * PrintCommandHelp shows a single command, and PrintReference writes the same data as Markdown. A
 * changed option, exit code or command summary therefore appears in both forms without a second
 * edit.
 */
#include "app/ctl/CtlHelp.h"

namespace horvik::ctl {

namespace {

// One line of a help table: what the user types or sees, then its meaning.
struct Entry {
    const char* name;
    const char* text;
};

// These rows are text for display; the parsing is done separately in RunCtl, so a new option has
// to be added in both places. The names and texts also become Markdown table cells, where a bare
// pipe character would start a new column.
constexpr Entry kGlobalOptions[] = {
    {"--data DIR", "the database folder (local access); without --data and --server, the data folder"},
    {"--server NAME@HOST[:PORT]", "the database server (network access)"},
    {"--demo", "the sample folder's database"},
    {"--user ID",
     "runs as that employee, with the rights of the employee's security profile; the password comes "
     "from HORVIK_PASSWORD. Without it the command runs with the rights of the logged-out profile"},
    {"--now \"YYYY-MM-DD hh:mm:ss\"", "fixes the clock (simulations and scripted tests)"},
    {"--help, -h", "prints this help; COMMAND --help or help COMMAND prints one command's"},
    {"--version", "prints the program's version"},
};

constexpr Entry kExitCodes[] = {
    {"0", "done"},
    {"1", "an error or a refusal; the message is on standard error"},
    {"2", "a usage error: an unknown command, option, table or field, or missing arguments"},
};

// Printed by the Markdown reference, not by the plain help.
constexpr const char* kConventions =
    "Results go to standard output as CSV (a header line of field names) or as the system's own texts; "
    "messages go to standard error. A command the user's profile does not allow is refused with the desktop "
    "program's text. Every command but init and demo needs a folder that holds a database; a read-only "
    "database still serves the commands that only read (dump, log, times, clocked-in, overtime, check).";

}  // namespace

void PrintHelp(QTextStream& out) {
    out << kUsage << Qt::endl << Qt::endl << "options:" << Qt::endl;
    for (const Entry& e : kGlobalOptions) out << "  " << e.name << Qt::endl << "      " << e.text << Qt::endl;
    out << Qt::endl << "exit codes:" << Qt::endl;
    for (const Entry& e : kExitCodes) out << "  " << e.name << "  " << e.text << Qt::endl;
    out << Qt::endl << "commands:" << Qt::endl;
    for (const CtlCommand& c : Commands()) {
        out << "  " << c.usage << Qt::endl << "      " << c.summary << Qt::endl;
    }
}

// A command registered without an example prints a blank line under the heading, because the field
// defaults to an empty string.
void PrintCommandHelp(const CtlCommand& command, QTextStream& out) {
    out << "usage: horvikctl [OPTIONS] " << command.usage << Qt::endl
        << Qt::endl
        << command.summary << Qt::endl
        << Qt::endl
        << "example:" << Qt::endl
        << "  " << command.example << Qt::endl;
}

void PrintReference(QTextStream& out) {
    out << "# horvikctl command reference" << Qt::endl
        << Qt::endl
        << "<!-- Made by `horvikctl help --markdown`; a test compares this file with it. -->" << Qt::endl
        << Qt::endl
        << "`horvikctl` is the headless door to the same database and logic as the desktop program." << Qt::endl
        << Qt::endl;
    // Four leading spaces make a Markdown code block, so the line break inside kUsage needs them
    // too; otherwise its second line would fall out of the block's indentation.
    const QString usage = QString::fromLatin1(kUsage).replace(QStringLiteral("\n"), QStringLiteral("\n    "));
    out << "    " << usage << Qt::endl << Qt::endl << kConventions << Qt::endl << Qt::endl;
    out << "## Options" << Qt::endl << Qt::endl << "| Option | Meaning |" << Qt::endl << "|---|---|" << Qt::endl;
    for (const Entry& e : kGlobalOptions) out << "| `" << e.name << "` | " << e.text << " |" << Qt::endl;
    out << Qt::endl
        << "## Exit codes" << Qt::endl
        << Qt::endl
        << "| Code | Meaning |" << Qt::endl
        << "|---|---|" << Qt::endl;
    for (const Entry& e : kExitCodes) out << "| " << e.name << " | " << e.text << " |" << Qt::endl;
    out << Qt::endl << "## Commands" << Qt::endl;
    for (const CtlCommand& c : Commands()) {
        // The name is the heading and the usage an indented code block. The full stop is added
        // here, so summaries in the table are written without one.
        out << Qt::endl
            << "### " << c.name << Qt::endl
            << Qt::endl
            << "    horvikctl " << c.usage << Qt::endl
            << Qt::endl
            << c.summary << "." << Qt::endl
            << Qt::endl
            << "Example:" << Qt::endl
            << Qt::endl
            << "    " << c.example << Qt::endl;
    }
}

}  // namespace horvik::ctl
