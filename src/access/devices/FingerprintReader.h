#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace horvik {

// What a fingerprint reader reports. Every call comes on the program's one thread, from its event loop.
class FingerListener {
public:
    virtual ~FingerListener() = default;
    // A reader came or went; count is the number connected now.
    virtual void ReadersChanged(int count, bool plugged) = 0;
    // One more press of the enrolment was taken.
    virtual void EnrollStage(int completed) = 0;
    // A press that could not be used; the reader waits for the next one.
    virtual void PoorPress(const QString& reason) = 0;
    // The enrolment is complete: the print's bytes as the reader serialises them.
    virtual void Enrolled(const QByteArray& print) = 0;
    virtual void EnrollFailed(const QString& reason) = 0;
    // A finger was read during an identification: the position of the first candidate it matches, none
    // for no match.
    virtual void Identified(std::optional<std::size_t> candidate) = 0;
    virtual void IdentifyFailed(const QString& reason) = 0;
};

// A fingerprint reader: readers plugged and unplugged, enrolment by stages with retries giving the print's
// bytes, identification of a finger among candidates in order giving the first match, and cancel. One
// operation runs at a time; starting one ends the one that runs.
class FingerprintReader {
public:
    virtual ~FingerprintReader() = default;
    [[nodiscard]] virtual int ReaderCount() const = 0;
    // The presses an enrolment needs on this reader.
    [[nodiscard]] virtual int EnrollStages() const = 0;
    // Whether the bytes are a print this reader can match (written by it or one of its kind).
    [[nodiscard]] virtual bool Loads(const QByteArray& print) const = 0;
    virtual void StartEnroll() = 0;
    virtual void StartIdentify(const std::vector<QByteArray>& candidates) = 0;
    virtual void Cancel() = 0;

    void SetListener(FingerListener* listener) { m_listener = listener; }

protected:
    [[nodiscard]] FingerListener* Listener() const { return m_listener; }

private:
    FingerListener* m_listener = nullptr;
};

// Whether the bytes are a print enrolled for that reader: more than one byte, and bytes it loads. Without
// a reader that started nothing can tell, and any such bytes count.
[[nodiscard]] inline bool IsEnrolledOn(const FingerprintReader* reader, const QByteArray& print) {
    return print.size() > 1 && (reader == nullptr || reader->Loads(print));
}

}  // namespace horvik
