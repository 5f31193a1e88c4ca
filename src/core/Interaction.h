#pragma once

#include "core/ReadyCounter.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace horvik {

enum class MessageKind { Warning, Error, Information, Plain };

// One self-closing message: lifetime in seconds (0 never closes by itself); a waiting message keeps
// its caller until it closes.
struct MessageRequest {
    QString text;
    MessageKind kind = MessageKind::Information;
    int seconds = 0;
    bool wait = true;
};

inline constexpr int kErrorSeconds = 120;
inline constexpr int kPassingErrorSeconds = 10;
inline constexpr int kInformationSeconds = 60;

// A dialog with rules of its own (identification, punch dialog, database location ...): a model class
// in the logic that the window system shows and scripted runs answer. The model validates itself.
class DialogModel {
public:
    virtual ~DialogModel() = default;
    // The dialog's caption, by which scripted runs recognise it.
    [[nodiscard]] virtual QString DialogName() const = 0;
};

// A file the person picks in the window system's file dialog. The filter is in the window system's form,
// e.g. "Text files (*.txt);;All files (*)".
struct FileChoice {
    QString title;
    QString filter;
    QString defaultPath;
    bool save = true;     // a save dialog (asks before replacing nothing itself) or an open dialog
    bool folder = false;  // a folder is chosen instead of a file
};

// The answers of a question with Yes, No, Cancel and Yes to All, and of the change dialog (All).
enum class FourAnswer { Yes, No, Cancel, All };

// The change dialog: the fields of a record that would change, each with its old and new value as
// shown, and the buttons &Yes, &No, &Cancel and &All. The answer is set by the door that shows it.
class ChangeDialog final : public DialogModel {
public:
    struct Row {
        QString field;
        QString oldValue;
        QString newValue;
    };

    ChangeDialog(QString title, std::vector<Row> rows) : m_title(std::move(title)), m_rows(std::move(rows)) {}

    [[nodiscard]] QString DialogName() const override { return m_title; }
    [[nodiscard]] static QString Text() {
        return QStringLiteral("Save changes to this record ? Changes are listed below.");
    }
    [[nodiscard]] static QStringList Columns() {
        return {QStringLiteral("Field Changed"), QStringLiteral("Old Value"), QStringLiteral("New Value")};
    }
    [[nodiscard]] static QStringList Buttons() {
        return {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Cancel"), QStringLiteral("&All")};
    }
    [[nodiscard]] const std::vector<Row>& Rows() const { return m_rows; }
    [[nodiscard]] FourAnswer Answer() const { return m_answer; }
    void SetAnswer(FourAnswer answer) { m_answer = answer; }

private:
    QString m_title;
    std::vector<Row> m_rows;
    FourAnswer m_answer = FourAnswer::Cancel;
};

// The logic's door to the person at the workstation. The public calls hold the ready counter for as
// long as the person is asked; implementations (the window system, horvikctl, tests) supply the Do* parts.
class Interaction {
public:
    explicit Interaction(ReadyCounter& ready) : m_ready(ready) {}
    virtual ~Interaction() = default;
    Interaction(const Interaction&) = delete;
    Interaction& operator=(const Interaction&) = delete;

    void ShowTimedMessage(const MessageRequest& request);
    // Error: 120 seconds, waiting; a code other than 0 is appended as " Error Code: " + code.
    void ShowError(const QString& text, int code = 0);
    // Passing error: not waiting, 10 seconds with the code suffix, or the seconds given.
    void ShowPassingError(const QString& text, int code);
    void ShowPassingErrorFor(const QString& text, int seconds);
    void ShowInformation(const QString& text);
    void ShowInformationFor(const QString& text, int seconds);
    // The message that ends the program: an error as above, after which the counter stays lowered so
    // that no automatic work starts while the program goes down.
    void ShowFatalError(const QString& text);
    // Yes/No titled "Confirm"; true for Yes.
    [[nodiscard]] bool Question(const QString& text, bool defaultYes);
    // Yes, No, Cancel and Yes to All, titled "Confirm", with the default stated.
    [[nodiscard]] FourAnswer QuestionFour(const QString& text, FourAnswer defaultAnswer);
    // Shows the change dialog and gives its answer; a door that cannot show it answers Cancel.
    [[nodiscard]] FourAnswer ShowChanges(ChangeDialog& dialog);
    // Shows a modal dialog model; true when it ended with OK. Holds the ready counter while open.
    [[nodiscard]] bool RunDialog(DialogModel& dialog);
    // The chosen path; empty when the person cancelled or the door cannot show file dialogs.
    [[nodiscard]] QString ChooseFile(const FileChoice& choice);

    [[nodiscard]] ReadyCounter& Ready() { return m_ready; }

protected:
    virtual void DoShowMessage(const MessageRequest& request) = 0;
    virtual bool DoQuestion(const QString& text, bool defaultYes) = 0;
    // Shows a dialog model until it ends; true for OK. A door that cannot show dialogs cancels them.
    virtual bool DoRunDialog(DialogModel& dialog);
    virtual QString DoChooseFile(const FileChoice& choice);
    // A door without the four buttons asks Yes/No: No stays No, Yes becomes Yes.
    virtual FourAnswer DoQuestionFour(const QString& text, FourAnswer defaultAnswer);
    // The change dialog through DoRunDialog: OK gives the answer the door set, else Cancel.
    virtual FourAnswer DoShowChanges(ChangeDialog& dialog);

private:
    ReadyCounter& m_ready;
};

// The text with " Error Code: " and the code when the code is not 0.
QString WithErrorCode(const QString& text, int code);
// The caption of a kind: "Warning", "Error", "Information", or the program title for plain messages.
QString MessageCaption(MessageKind kind);
// The title of every Yes/No question: "Confirm".
QString QuestionCaption();
// The text formatted with the lifetime as its only argument: each "%d" shows the seconds, "%%" one "%".
QString FormatMessageText(const QString& text, int seconds);
// Data put into a message text (a badge code, a name), so that it shows as it was read.
QString MessageLiteral(const QString& data);
// The clipboard form of a message: caption, text and button captions between lines of 27 dashes.
QString MessageClipboardText(const QString& caption, const QString& text, const QString& buttons);

// The countdown of a timed message window, one Tick() a second. During the last 20 seconds the caption
// reads the starting caption + " (closing in " + seconds left + ")". A click stops and resumes it.
class MessageCountdown {
public:
    static constexpr int kCountdownSeconds = 20;

    MessageCountdown(QString startCaption, int lifetimeSeconds)
        : m_startCaption(std::move(startCaption)), m_lifetime(lifetimeSeconds) {}

    void Tick();
    void ToggleStopped() { m_stopped = !m_stopped; }

    [[nodiscard]] QString Caption() const;
    [[nodiscard]] bool ShouldClose() const { return m_lifetime > 0 && m_elapsed >= m_lifetime; }
    [[nodiscard]] bool IsStopped() const { return m_stopped; }
    [[nodiscard]] int Elapsed() const { return m_elapsed; }

private:
    QString m_startCaption;
    int m_lifetime;
    int m_elapsed = 0;
    bool m_stopped = false;
};

}  // namespace horvik
