/*
 * Turns the start-up arguments into a StartupPlan and later applies the plan's location to the
 * database settings. A Reader walks the list once with a single position, each parameter taking
 * its own values, and reports complaints through the Interaction it is given. The same parser can
 * run silently, to learn whether a run ends by itself before the real reading shows any errors.
 * Small separate checks answer single questions straight from the list, without building a plan.
 */
#include "shell/CommandLine.h"

#include "shell/DatabaseLocation.h"
#include "shell/Folders.h"

#include <QDate>

namespace horvik {

namespace {

// The DataTel export covers two weeks ending on the given date.
constexpr int kDataTelDaysBeforeEnd = 13;

// Empty text counts as digits, so the caller checks the length as well.
bool IsDigits(const QString& text) {
    for (QChar c : text) {
        if (!c.isDigit()) return false;
    }
    return true;
}

// "03152024" is March 15, 2024. "1/2/2024" also has eight characters but fails the digit test, and
// "02302024" passes it but is no real date.
std::optional<QDate> DateFromMmddyyyy(const QString& text) {
    if (text.size() != 8 || !IsDigits(text)) return std::nullopt;
    QDate date = QDate::fromString(text, QStringLiteral("MMddyyyy"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

// Reads a command line without showing anything: its complaints come once, when start-up reads it.
class SilentInteraction final : public Interaction {
public:
    using Interaction::Interaction;

protected:
    void DoShowMessage(const MessageRequest&) override {}
    // Nobody is asked, so the default answer stands.
    bool DoQuestion(const QString&, bool defaultYes) override { return defaultYes; }
};

// Keeps references to the list and the interaction, so both must outlive it.
class Reader {
public:
    Reader(const QStringList& arguments, Interaction& interaction)
        : m_arguments(arguments), m_interaction(interaction) {}

    // Call only while AtEnd() is false, since the name is taken without a bounds check.
    void ReadAt(StartupPlan& plan) {
        // The position moves past the name first, so it points at the first value, and it equals 1
        // exactly when the name was the first argument. Upper case makes the comparisons below
        // ignore case.
        const QString name = m_arguments[m_next++].toUpper();
        if (name == QLatin1String("REBUILD")) {
            plan.rebuild = true;
        } else if (name == QLatin1String("NODUPCHECK")) {
            // Only the first parameter counts; later on the line it is known but has no effect.
            if (m_next == 1) plan.skipDuplicateCheck = true;
        } else if (name == QLatin1String("DEMO")) {
            // DEMO and D write the same field, so the last valid one on the line wins.
            plan.location = LocationParameter{LocationParameter::Kind::Sample, QString()};
        } else if (name == QLatin1String("D")) {
            if (auto v = Take(name, 1, true)) {
                const QString& value = v->front();
                // An "@" marks a server: CLOCK@HOST:5000 is one, while C:\Data is a folder.
                bool server = value.contains(QLatin1Char('@'));
                plan.location = LocationParameter{
                    server ? LocationParameter::Kind::Server : LocationParameter::Kind::Folder, value};
            }
        } else if (name == QLatin1String("BACKUP")) {
            plan.backup = true;
        } else if (name == QLatin1String("L")) {
            // Blank values pass here, so an empty password can be given.
            if (auto v = Take(name, 2, false)) plan.login = LoginParameter{v->at(0), v->at(1)};
        } else if (name == QLatin1String("R")) {
            if (auto v = Take(name, 4, false)) ReadReport(name, *v, plan);
        } else if (name == QLatin1String("T")) {
            if (auto v = Take(name, 1, true)) plan.temporaryFolder = v->front();
        } else {
            // Only the unknown word itself is consumed; the next argument is read as a parameter
            // name.
            m_interaction.ShowError(QStringLiteral("Unknown command line parameter \"%1\"").arg(name));
        }
    }

    [[nodiscard]] bool AtEnd() const { return m_next >= m_arguments.size(); }

private:
    // The values that follow the parameter, taken as typed. A parameter short of them takes what is
    // there, shows the error and has no effect.
    std::optional<QStringList> Take(const QString& name, qsizetype count, bool nonBlank) {
        // mid() returns fewer items when the list runs out: "L 7" at the end yields one value
        // where two are needed.
        QStringList values = m_arguments.mid(m_next, count);
        // Moves on before the checks, so refused values are not read again as parameter names.
        m_next += values.size();
        bool complete = values.size() == count;
        if (complete && nonBlank) {
            // Trimming serves the test only; the value is returned as typed.
            for (const QString& value : values) complete = complete && !value.trimmed().isEmpty();
        }
        if (!complete) {
            m_interaction.ShowError(QStringLiteral("Command line parameter \"%1\" needs %2 %3.")
                                        .arg(name)
                                        .arg(count)
                                        .arg(count == 1 ? QStringLiteral("value") : QStringLiteral("values")));
            return std::nullopt;
        }
        return values;
    }

    void ReadReport(const QString& name, const QStringList& values, StartupPlan& plan) {
        // Another report kind is passed over without a message, and its four values stay consumed.
        if (values[0].compare(QLatin1String("datatel"), Qt::CaseInsensitive) != 0) return;
        std::optional<QDate> date = DateFromMmddyyyy(values[2].trimmed());
        if (!date) {
            // The two-value arg() fills both places in one pass, so a "%2" inside the typed date
            // is not replaced.
            m_interaction.ShowError(QStringLiteral("Invalid date \"%1\" for command line parameter \"%2\": "
                                                   "mmddyyyy expected.")
                                        .arg(values[2], name));
            return;
        }
        DateTime end = DateTime::FromDate(*date);
        // Both ends count: for 03152024 the period runs from March 2 to March 15, 14 days.
        plan.dataTel = DataTelParameter{values[1], end.AddDays(-kDataTelDaysBeforeEnd), end, values[3]};
    }

    const QStringList& m_arguments;
    Interaction& m_interaction;
    qsizetype m_next = 0;
};

}  // namespace

// A login, a location or a temporary folder alone does not make a run end by itself.
bool EndsByItself(const StartupPlan& plan) { return plan.rebuild || plan.backup || plan.dataTel.has_value(); }

bool EndsByItself(const QStringList& arguments) {
    // The Interaction base needs a counter; declared first, it outlives the object that uses it.
    ReadyCounter unused;
    SilentInteraction silent(unused);
    return EndsByItself(ParseCommandLine(arguments, silent));
}

// Matched exactly, so unlike the other parameters these are case-sensitive, and they count at any
// position.
bool HasHelpParameter(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
}

// Written by hand apart from the parser, so a change in ReadAt or in the number of DataTel days
// must be repeated here.
QString DesktopUsage() {
    return QStringLiteral(
        "Usage: horvik [NODUPCHECK] [demo | D FOLDER | D NAME@HOST[:PORT]] [L ID PASSWORD] [BACKUP]\n"
        "              [R datatel PAYCYCLE MMDDYYYY FILE] [T FOLDER]\n"
        "\n"
        "The time clock and the office tool on one database. Parameter names are not case-sensitive.\n"
        "\n"
        "  NODUPCHECK            first parameter only: start even when Horvik already runs on this computer\n"
        "  demo                  open the sample database\n"
        "  D FOLDER              open the database in FOLDER (local access)\n"
        "  D NAME@HOST[:PORT]    open the database on this server (network access)\n"
        "  L ID PASSWORD         log in as the employee with this ID at start\n"
        "  BACKUP                make a full backup after start and end; exit status 0 when it was made\n"
        "  R datatel PAYCYCLE MMDDYYYY FILE\n"
        "                        export the 14 days ending on the date to FILE for DataTel and end\n"
        "  T FOLDER              use FOLDER for temporary files\n"
        "  rebuild               start the table repair utility instead of the program\n"
        "  --help, -h            print this text and end\n"
        "\n"
        "A run that ends by itself writes its messages to the program log and to standard error.\n");
}

bool HasRebuildParameter(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("REBUILD"), Qt::CaseInsensitive);
}

bool HasNoDupCheckParameter(const QStringList& arguments) {
    // The empty check must come first, because front() requires an element.
    return !arguments.isEmpty() && arguments.front().compare(QLatin1String("NODUPCHECK"), Qt::CaseInsensitive) == 0;
}

StartupPlan ParseCommandLine(const QStringList& arguments, Interaction& interaction,
                             const std::function<bool()>& isEnding) {
    StartupPlan plan;
    // Looks through the whole list beforehand, so rebuild is set even if isEnding stops the loop
    // before reaching it.
    plan.rebuild = HasRebuildParameter(arguments);
    Reader reader(arguments, interaction);
    while (!reader.AtEnd()) {
        // An empty function means never stop. When it does stop, the plan keeps what was read so
        // far.
        if (isEnding && isEnding()) break;
        reader.ReadAt(plan);
    }
    return plan;
}

void ApplyLocationParameter(const StartupPlan& plan, const Folders& folders, DatabaseLocation& location) {
    // Without a location parameter the configured location stays as it is.
    if (!plan.location) return;
    switch (plan.location->kind) {
        case LocationParameter::Kind::Sample:
            location.accessMethod = AccessMethod::Local;
            location.dataLocation = folders.Sample();
            break;
        case LocationParameter::Kind::Folder:
            location.accessMethod = AccessMethod::Local;
            location.dataLocation = Folders::WithSeparator(plan.location->value);
            break;
        case LocationParameter::Kind::Server:
            location.accessMethod = AccessMethod::Network;
            // Keeps the whole value, including the part before "@", and leaves dataLocation
            // unchanged, just as the local cases leave serverName.
            location.serverName = plan.location->value;
            break;
    }
}

}  // namespace horvik
