#pragma once

#include "core/Interaction.h"

#include <QTextStream>

namespace horvik::test {

// The person at a peer workstation of a multi-process test: questions take their default, and only
// errors are printed, on the error channel, where a failing test shows them.
class QuietInteraction final : public Interaction {
public:
    explicit QuietInteraction(ReadyCounter& ready) : Interaction(ready) {}

protected:
    void DoShowMessage(const MessageRequest& request) override {
        if (request.kind == MessageKind::Error) QTextStream(stderr) << request.text << Qt::endl;
    }
    bool DoQuestion(const QString&, bool defaultYes) override { return defaultYes; }
};

}  // namespace horvik::test
