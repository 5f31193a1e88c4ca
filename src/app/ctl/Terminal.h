#pragma once

#include <QString>
#include <QTextStream>

#include <optional>

namespace horvik::ctl {

// Standard input of the run, one stream for every reader so that nothing read ahead is lost.
QTextStream& StandardInput();

// One line of standard input; nullopt at its end. On a terminal the prompt goes to err first and the
// typed text is not echoed.
[[nodiscard]] std::optional<QString> ReadSecret(const QString& prompt, QTextStream& err);

}  // namespace horvik::ctl
