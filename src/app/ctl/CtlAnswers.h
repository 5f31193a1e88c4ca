#pragma once

#include "app/ctl/CtlContext.h"
#include "interchange/DataExchange.h"

#include <optional>

namespace horvik::ctl {

// --answer yes|no|cancel|all: the answer of every question and change dialog of the run.
[[nodiscard]] FourAnswer AnswerOption(const QString& text);
// The Yes/No questions of the exchange commands follow --answer too: Yes and All say Yes, the rest No.
void SetAnswers(CtlContext& ctx, std::optional<FourAnswer> answer);
// The doors and folders of the table-data exchange for the run's session.
[[nodiscard]] DataExchangeContext DataExchangeContextOf(CtlContext& ctx, Session& session);

}  // namespace horvik::ctl
