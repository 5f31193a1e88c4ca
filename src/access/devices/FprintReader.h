#pragma once

#include "access/devices/FingerprintReader.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace horvik {

// The fingerprint reader through libfprint-2, on the glib loop that Qt's event loop runs. The first
// reader found is used. Identification takes the library's own where the reader has it; otherwise one
// verification against a candidate hands over the scanned print, which is compared with each candidate
// in order. Candidates are loaded once and kept while they stay the same.
class FprintReader final : public FingerprintReader {
public:
    FprintReader();
    ~FprintReader() override;
    FprintReader(const FprintReader&) = delete;
    FprintReader& operator=(const FprintReader&) = delete;

    [[nodiscard]] int ReaderCount() const override;
    [[nodiscard]] int EnrollStages() const override;
    [[nodiscard]] bool Loads(const QByteArray& print) const override;
    void StartEnroll() override;
    void StartIdentify(const std::vector<QByteArray>& candidates) override;
    void Cancel() override;

    // The library's reason when no reader could be opened.
    [[nodiscard]] const QString& OpenError() const { return m_openError; }
    // The driver of the reader in use, empty without one.
    [[nodiscard]] QString Driver() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
    QString m_openError;
};

}  // namespace horvik
