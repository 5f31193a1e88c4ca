#pragma once

#include "store/screens/BrowScr.h"

#include <utility>
#include <vector>

namespace horvik {

class DataModule;

// The security-profile screen: every right of a profile as a row of a group with its text, the
// LOGGEDOUT profile's forced rights on save, and the built-in and used profiles kept from deletion.
class TSecScr final : public TBrowScr {
public:
    struct RightRow {
        QString group;
        QString text;
        int field = -1;  // -1: a heading row of a table's rights
    };
    // systemReports: (description, link) of each system report.
    TSecScr(DataModule& data, ScreenContext context, std::vector<std::pair<QString, QString>> systemReports = {});

    [[nodiscard]] std::vector<RightRow> RightRows() const;

protected:
    void PrepareImage(Record& image, bool isNew) override;
    [[nodiscard]] std::optional<QString> CheckBeforeDelete(const Record& record) override;

private:
    DataModule& m_data;
    std::vector<std::pair<QString, QString>> m_systemReports;
};

// A command caption as a right's text: "&" marks dropped, "&&" kept as one "&".
[[nodiscard]] QString CaptionWithoutMarks(const QString& caption);

}  // namespace horvik
