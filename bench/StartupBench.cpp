// Start-up of the desktop program, from the single-instance check to the time clock on screen and its
// first tick, on a database of 1,000,000 time records against an empty one. Start-up loads the
// configuration, the people and the clocked-in rows, never the time records, so the ratio should stay
// near 1. The generated databases are kept in the build folder and made again when their size no
// longer matches.

#include "access/Administrator.h"
#include "access/Passwords.h"
#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/Progress.h"
#include "core/ReadyCounter.h"
#include "shell/DatabaseLocation.h"
#include "shell/HostEnvironment.h"
#include "shell/Session.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Query.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "ui/desktop/DesktopProgram.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 200;

// Building the database asks nobody anything.
class Unattended final : public Interaction {
public:
    explicit Unattended(ReadyCounter& ready) : Interaction(ready) {}

protected:
    void DoShowMessage(const MessageRequest&) override {}
    bool DoQuestion(const QString&, bool defaultYes) override { return defaultYes; }
};

// One computer's folders: the base folder with the data, the settings, the program folder and the lock.
struct Site {
    QString root;
    HostEnvironment env;

    explicit Site(int timeRecords)
        : root(QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("site-%1").arg(timeRecords))),
          env(HostEnvironment::FromSystem()) {
        env.variables.insert(QStringLiteral("HORVIK_HOME"), Path(QStringLiteral("home")));
        env.variables.insert(QStringLiteral("HORVIK_SETTINGS"), Path(QStringLiteral("settings")));
        env.variables.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("BENCH"));
    }
    [[nodiscard]] QString Path(const QString& name) const { return QDir(root).filePath(name); }
};

// The database of the site with that many time records, the setup wizard done and the administrator's
// password changed, so that start-up asks nothing.
void Build(const Site& site, int timeRecords) {
    std::fprintf(stderr, "building the database with %d time records ...\n", timeRecords);
    QDir(site.root).removeRecursively();
    QDir().mkpath(site.Path(QStringLiteral("lock")));
    Session session(SessionOptions{}, site.env);
    WriteDatabaseLocation(session.Store(), {AccessMethod::Local, QString(), QString()});
    ReadyCounter ready;
    Unattended interaction(ready);
    NoProgress progress;
    session.OpenDatabase(interaction, progress);

    DataModule& data = session.Data();
    std::vector<QString> employees;
    {
        Transaction tx(session.Db());
        Record config = session.Location().Configuration();
        config.Set(Loc::WizardDone, Value(true));
        (void)data.Loc().UpdateImage(config);
        if (std::optional<Record> admin = data.Per().First(Query().Equals(Per::ID, QString::fromLatin1(kAdministratorId)))) {
            admin->Set(Per::Password, Value(HashPassword(QStringLiteral("bench"))));
            (void)data.Per().UpdateImage(*admin);
        }
        tx.Commit();
    }
    employees = AddEmployees(session.Db(), data.Per(), kEmployees);
    if (timeRecords > 0) {
        FillTimeRecords(session.Db(), data.Times(), employees, timeRecords, DateTime::FromParts(2020, 1, 1, 8));
    }
}

const Site& Prepared(int timeRecords) {
    static std::map<int, Site> ready;
    if (auto it = ready.find(timeRecords); it != ready.end()) return it->second;
    const Site site(timeRecords);
    bool fits = false;
    try {
        Session session(SessionOptions{}, site.env);
        ReadyCounter counter;
        Unattended interaction(counter);
        NoProgress progress;
        if (QDir(site.Path(QStringLiteral("home"))).exists()) {
            session.OpenDatabase(interaction, progress);
            fits = session.Data().Times().RecordCount() == timeRecords &&
                   session.Data().Per().RecordCount() > kEmployees;
        }
    } catch (const HorvikError&) {
        fits = false;
    }
    if (!fits) Build(site, timeRecords);
    return ready.emplace(timeRecords, site).first->second;
}

// Whatever window start-up still puts up is dismissed, as a person in a hurry would.
class DialogDismisser {
public:
    DialogDismisser() {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
                    dialog->reject();
                }
            }
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

void StartUp(benchmark::State& state, int timeRecords) {
    const Site& site = Prepared(timeRecords);
    DialogDismisser dismisser;
    for (auto _ : state) {
        ui::DesktopOptions options;
        options.programFolder = site.Path(QStringLiteral("program"));
        options.env = site.env;
        options.lockFolder = site.Path(QStringLiteral("lock"));
        options.startTimer = false;
        std::optional<ui::DesktopProgram> program;
        program.emplace(std::move(options));
        if (!program->Start()) {
            state.SkipWithError("start-up failed");
            break;
        }
        program->Tick();
        state.PauseTiming();
        program.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void StartUpEmpty(benchmark::State& state) { StartUp(state, 0); }
void StartUpMillionTimes(benchmark::State& state) { StartUp(state, 1'000'000); }

BENCHMARK(StartUpEmpty)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(StartUpMillionTimes)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return horvik::bench::RunWithRatios(argc, argv, {{"StartUpMillionTimes", "StartUpEmpty"}});
}
