#pragma once

#include "app/ctl/CtlContext.h"

#include <QTextStream>

namespace horvik::ctl {

inline constexpr const char* kUsage =
    "usage: horvikctl [--data DIR | --server NAME@HOST[:PORT] | --demo] [--user ID] [--now \"YYYY-MM-DD hh:mm:ss\"] "
    "COMMAND [ARGS...]\n"
    "       horvikctl --help | --version | help COMMAND";

// "horvikctl help": the usage, the global options, the exit codes and every command.
void PrintHelp(QTextStream& out);
// "horvikctl help COMMAND" and "COMMAND --help".
void PrintCommandHelp(const CtlCommand& command, QTextStream& out);
// The command reference in Markdown, from the same table as the help.
void PrintReference(QTextStream& out);

}  // namespace horvik::ctl
