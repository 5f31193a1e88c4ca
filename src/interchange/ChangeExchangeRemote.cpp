/*
 * Brings this database and another location's server up to date with each other over a date range.
 * TUpdDatForm takes the server from the chosen location record; BitBtn1Click runs the update,
 * reports failures and reloads the local copies. RunUpdate connects, finds out which location the
 * server is, then merges each shared table first from remote to local and then back, inside a pair
 * of transactions. Only after the last table are both LastSync dates stamped, so an interrupted
 * run leaves them as they were.
 */
#include "interchange/ChangeExchangeRemote.h"

#include "access/Passwords.h"
#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "core/TextFormats.h"
#include "interchange/ChangeMerge.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/engine/postgres/PgEngine.h"
#include "store/schema/LocTable.h"

#include <cstdlib>
#include <optional>

namespace horvik {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The clock is set only when it is further off than this.
constexpr std::int64_t kClockToleranceMs = 20'000;

std::optional<Record> LocationRecord(Tdb& loc, int id) {
    return loc.First(Query().Equals(Loc::ID, id));
}

}  // namespace

std::unique_ptr<Engine> ConnectServer(const RemoteServer& server) {
    PgSettings settings = PgSettings::FromServerName(server.serverName);
    // A blank database name keeps whatever the settings made from the server name contain.
    if (!server.database.trimmed().isEmpty()) settings.database = server.database.trimmed();
    settings.user = server.user;
    settings.password = server.password;
    return PgEngine::Open(settings);
}

TUpdDatForm::TUpdDatForm(RemoteUpdateContext context) : m_context(std::move(context)) {
    const DataExchangeContext& x = m_context.change.exchange;
    const Record& config = x.location.Configuration();
    const DateTime lastSync = config.Date(Loc::LastSync);
    // A location that has never synchronised starts two weeks back: with today at 15 March, the
    // range begins on 1 March.
    m_start = lastSync.IsZero() ? x.today.addDays(-14) : lastSync.Date();
    m_end = x.today;
    SetMasterLocation(static_cast<int>(config.Int(Loc::MasterLocation)));
}

void TUpdDatForm::SetMasterLocation(int id) {
    m_master = id;
    // An ID without a record clears the server texts and turns the clock option off, so nothing of
    // the previous choice remains.
    const std::optional<Record> loc = LocationRecord(m_context.change.exchange.data.Loc(), id);
    m_serverName = loc ? loc->Text(Loc::ServerName) : QString();
    m_serverAlias = loc ? loc->Text(Loc::ServerAlias) : QString();
    m_syncTime = loc && loc->Bool(Loc::SyncClock);
}

bool TUpdDatForm::BitBtn1Click(UpdateStatus& status) {
    DataExchangeContext& x = m_context.change.exchange;
    Database& db = x.data.Db();
    status.SetWorking(true);
    bool finished = false;
    {
        ChangeLogOff off(db);
        try {
            RunUpdate(status);
            finished = true;
        } catch (const HorvikError& e) {
            // Failures end here: the reason goes to the status lines, which are logged below, and
            // to the person in a message. Cancelling arrives the same way, as an error with the
            // text "Cancelled".
            status.Add(e.Text());
            status.Add(QStringLiteral("Update cancelled"));
            x.interaction.ShowError(e.Text());
        }
        // What was merged before a failure is kept, so the copies follow it either way.
        x.location.Load();
        x.caches.ReloadCaches();
    }
    db.WriteLogEntry(static_cast<int>(LogCode::UpdateFromRemoteServer), QString(), QString(), status.Lines().join(kCrLf));
    status.SetWorking(false);
    return finished;
}

void TUpdDatForm::RunUpdate(UpdateStatus& status) {
    DataExchangeContext& x = m_context.change.exchange;
    Database& db = x.data.Db();
    // The record is read again at the start of the run, so the connection uses the server and
    // login stored now, not those shown when the location was chosen.
    const std::optional<Record> chosen = LocationRecord(x.data.Loc(), m_master);
    const QString server = chosen ? chosen->Text(Loc::ServerName) : QString();
    std::unique_ptr<Engine> engine;
    try {
        if (!chosen) throw HorvikError(QStringLiteral("No location ") + QString::number(m_master));
        engine = m_context.connect(RemoteServer{server, chosen->Text(Loc::ServerAlias), chosen->Text(Loc::ServerLoginID),
                                                UnscramblePassword(chosen->Text(Loc::ServerLoginPwd),
                                                                   m_context.scrambleKey)});
    } catch (const HorvikError& e) {
        // Whatever went wrong, the person reads one text with the server's name; of the original
        // error only the code is passed on.
        throw HorvikError(QStringLiteral("Unable to connect to server: ") + server, e.Code());
    }

    // The other side's tables, opened as they are: nothing is created or restructured there.
    Database remote(std::move(engine), db.TheClock(), nullptr);
    remote.SetFormats(db.Formats());
    remote.Context().workstation = db.Context().workstation;
    remote.Context().userLink = db.Context().userLink;
    DataModule remoteData(remote);
    // Only tables that the server really lists are opened, with names compared regardless of case.
    // The others stay closed, and the merge loop passes over them.
    const QStringList listed = remote.Db().ListTables();
    for (const auto& table : remote.Tables()) {
        for (const QString& name : listed) {
            if (name.compare(table->TableName(), Qt::CaseInsensitive) == 0) table->OpenChecked();
        }
    }
    // Declared after the remote database, so it is destroyed first and still finds the database
    // alive.
    ChangeLogOff remoteOff(remote);
    status.Add(QStringLiteral("Updating data from server: ") + server);

    Tdb& remoteLoc = remoteData.Loc();
    // The server's own identity is the location record marked as current there. Without it the
    // merge would not know whose changes it receives.
    const std::optional<Record> current =
        remoteLoc.IsOpen() ? remoteLoc.First(Query().Equals(Loc::Current, true)) : std::nullopt;
    if (!current) throw HorvikError(QStringLiteral("Error: No active location at ") + server);
    const auto remoteId = static_cast<std::uint16_t>(current->Int(Loc::ID));
    const std::uint16_t localId = x.location.Number();
    // Two databases with one location ID could not be told apart by the merge, so the run stops
    // before any table is touched.
    if (remoteId == localId) throw HorvikError(QStringLiteral("Error: Can't update from same location ID"));
    remote.Context().location = remoteId;

    ChangeMerge merge(MergeSides{db, localId, &remote, remoteId}, [&status](const QString& l) { status.Add(l); });
    const UpdRange range = UpdRange::Days(m_start, m_end);
    for (const QString& name : MergeOrder(listed)) {
        Tdb* local = db.FindTable(name);
        Tdb* other = remote.FindTable(name);
        // A table missing or closed on either side is skipped before the cancel check and before
        // any transaction opens.
        if (local == nullptr || other == nullptr || !local->IsOpen() || !other->IsOpen()) continue;
        if (status.CancelRequested()) throw HorvikError(QStringLiteral("Cancelled"));
        // Each table travels both ways or, on a failure, not at all.
        Transaction localTx(db);
        Transaction remoteTx(remote);
        // The order matters: the second merge reads the local table after the first has changed
        // it. The last argument is true when this database receives and false when the server
        // does.
        merge.Merge(SourceOf(*other, range), *local, true);
        merge.Merge(SourceOf(*local, range), *other, false);
        remoteTx.Commit();
        localTx.Commit();
    }

    // The server's time is taken after the merging, so a long run does not make it stale for the
    // comparison below.
    const std::optional<QDateTime> serverUtc = remote.Db().ServerUtcTime();
    (void)SaveLastSync(remoteLoc, remoteId, remote.CurrentTime());
    if (m_syncTime && serverUtc) {
        const QDateTime here = db.TheClock().NowUtc();
        // The difference counts in both directions: 20000 ms ahead or behind is left alone, 20001
        // ms is corrected.
        if (std::llabs(here.msecsTo(*serverUtc)) > kClockToleranceMs) {
            const QDateTime local = serverUtc->toLocalTime();
            status.Add(QStringLiteral("Updating our clock to server time of: ") +
                       db.Formats().DateAndTime(DateTime::FromLocal(local)));
            // This text is shown when there is no clock setter, or when the setter fails without
            // giving its own reason. A clock that cannot be set adds a line but does not fail the
            // update.
            QString error = QStringLiteral("not permitted on this workstation");
            if (m_context.clockSetter == nullptr || !m_context.clockSetter->SetLocal(local, &error)) {
                status.Add(QStringLiteral("Clock not set: ") + error);
            }
        }
    }
    (void)SaveLastSync(x.data.Loc(), localId, db.CurrentTime());
    status.Add(QStringLiteral("Update session finished."));
}

}  // namespace horvik
