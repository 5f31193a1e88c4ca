/*
 * Supplies the data on which payroll exports are compared: location settings, two jobs, five
 * employees and their work records. SetUp writes only the settings, so a test that needs records
 * calls BuildWeek itself. Context() gives the dialogs this fixture's tables, scripted answers and
 * progress recorder, and what a dialog did can then be read from the members. The settings exist
 * twice, as Config() in memory and as a stored row, and SaveConfig makes the two agree.
 */
#pragma once

#include "core/Money.h"
#include "interchange/payroll/PayrollExport.h"
#include "store/Query.h"
#include "store/schema/LocTable.h"
#include "timeclock/TimeclockFixture.h"

#include <QFile>

#include <vector>

#include "support/EngineChoice.h"
#include "support/ScriptedInteraction.h"

namespace horvik::test {

// One small pay week (Sunday 6 to Saturday 12 December 2026) that every payroll format is pinned on:
// weekly overtime (Ann), daily overtime and double time (Bob), lunch, break, pause, sick, holiday and
// vacation, a zero rate (Cid), an employee with pauses only (Dee) before one more (Fay), and records on both sides of
// each period end.
class PayrollFixture : public TimeclockFixture {
protected:
    void SetUp() override {
        TimeclockFixture::SetUp();
        // The base may leave no database, and the settings below can't be saved without one.
        if (!m_db) return;
        Record& c = Config();
        c.Set(Loc::ShowInTime, false);
        c.Set(Loc::HoursPlaces, 2);
        c.Set(Loc::ADPCode, QStringLiteral("XYZ"));
        // Sick names slot 3 without a code, so it falls through to slot 4.
        c.Set(Loc::ADPHours3Type, 2);
        c.Set(Loc::ADPHours3Code, QString());
        c.Set(Loc::ADPGroup, false);
        // Lunch has no PayChex ID but gets a DTel ID below, so the same lunch record meets a
        // format with a code and one without.
        c.Set(Loc::PaychexLunchID, QString());
        c.Set(Loc::PaychexPath, QString());
        c.Set(Loc::PaychexUseHVRates, false);
        c.Set(Loc::PaychexUseZero, false);
        c.Set(Loc::ADPHours4Type, 2);
        c.Set(Loc::ADPHours4Code, QStringLiteral("SCK"));
        c.Set(Loc::ADPHours5Type, 3);
        c.Set(Loc::ADPHours5Code, QStringLiteral("HOL"));
        c.Set(Loc::PayChexClientID, QStringLiteral("C123"));
        c.Set(Loc::PayChexRegID, QStringLiteral("1"));
        c.Set(Loc::PayChexOTID, QStringLiteral("2"));
        c.Set(Loc::PaychexDTID, QStringLiteral("3"));
        c.Set(Loc::PaychexBreakID, QStringLiteral("B"));
        c.Set(Loc::PaychexSickID, QStringLiteral("S"));
        c.Set(Loc::PaychexHolidayID, QStringLiteral("H"));
        c.Set(Loc::PaychexVacationID, QStringLiteral("V"));
        c.Set(Loc::DTelRegID, QStringLiteral("REG"));
        c.Set(Loc::DTelOTID, QStringLiteral("OT"));
        c.Set(Loc::DTelDTID, QStringLiteral("DT"));
        c.Set(Loc::DTelLunchID, QStringLiteral("LNCH"));
        c.Set(Loc::DTelBreakID, QStringLiteral("BRK"));
        c.Set(Loc::DTelSickID, QStringLiteral("SICK"));
        c.Set(Loc::DTelHolidayID, QStringLiteral("HOL"));
        c.Set(Loc::DTelVacationID, QStringLiteral("VAC"));
        // Until this call the settings above are changed in memory only.
        SaveConfig();
    }

    // SQLite uses the base's engine. Other kinds open theirs from a test store kept in m_store,
    // and if no store was set up the result is null.
    std::unique_ptr<Engine> NewEngine() override {
        if (kBuiltEngine == EngineKind::Sqlite) return TimeclockFixture::NewEngine();
        OpenTestStore(kBuiltEngine, m_store);
        return m_store ? m_store->Open() : nullptr;
    }

    // Works on a copy: locates the stored row for editing, updates it, and puts the copy back into
    // Config(). The row has to be located before UpdateImage is called.
    void SaveConfig() {
        Record image = Config();
        m_data->Loc().LocateForEdit(m_data->Loc().KeyOf(image));
        (void)m_data->Loc().UpdateImage(image);
        Config() = image;
    }

    // The location record as stored.
    Record StoredConfig() {
        // Reads the row again by its ID, so a value that was set in Config() but not saved doesn't
        // show. If the row isn't found the test fails, but an image is still returned.
        Record image = m_data->Loc().NewImage();
        EXPECT_TRUE(m_data->Loc().FindImage(Loc::ID, Config().Get(Loc::ID), image));
        return image;
    }

    // Amounts per hour as they go into a work record. All zeros means no rate, as for Cid.
    struct Rates {
        double hourly = 0;
        double ot = 0;
        double dt = 0;
    };

    // Departments, jobs and employees come first, because the work records refer to them by link.
    // The hours are picked so that totals and limits can be worked out by hand.
    void BuildWeek() {
        const QString ops = AddDept(QStringLiteral("OPS"));
        const QString shipping = AddDept(QStringLiteral("SHIPPING1"));
        m_assembly =
            AddJob(QStringLiteral("J1"), QStringLiteral("ASSY"), QStringLiteral("J100"), QStringLiteral("D-ASSY"), {});
        m_repair = AddJob(QStringLiteral("J2"), QStringLiteral("RPR"), QStringLiteral("J200"), QStringLiteral("D-RPR"),
                          QStringLiteral("RP"));

        // Ann has a weekly limit of 40 hours, and her overtime and double time rates are amounts,
        // not factors.
        m_ann = AddEmployee(QStringLiteral("1"), QStringLiteral("Ann"), ops);
        Edit(m_ann, [](Record& e) {
            e.Set(Per::OvertimeTH, 40.0);
            e.Set(Per::ADPID, QStringLiteral("A001"));
            e.Set(Per::PayChexID, QStringLiteral("101"));
            e.Set(Per::EasypayID, QStringLiteral("E1"));
            e.Set(Per::PayrollCSid, QStringLiteral("0001"));
            e.Set(Per::PayrollCSDept, QStringLiteral("01"));
            e.Set(Per::RegCSid, QStringLiteral("R"));
            e.Set(Per::HolCSid, QStringLiteral("H"));
            e.Set(Per::VacCSid, QStringLiteral("V"));
            e.Set(Per::SickCSid, QStringLiteral("S"));
            e.Set(Per::SharpID, QStringLiteral("1001"));
            e.Set(Per::DataTelID, QStringLiteral("ANN"));
            e.Set(Per::HourlyRate, Money::FromDouble(20));
            e.Set(Per::OTRate, Money::FromDouble(30));
            e.Set(Per::DTRate, Money::FromDouble(40));
        });
        // Bob has daily limits instead: overtime after 8 hours and double time after 12.
        m_bob = AddEmployee(QStringLiteral("2"), QStringLiteral("Bob"), shipping);
        Edit(m_bob, [](Record& e) {
            e.Set(Per::DailyOTTH, 8.0);
            e.Set(Per::DailyDTTH, 12.0);
            e.Set(Per::ADPID, QStringLiteral("B002"));
            e.Set(Per::PayChexID, QStringLiteral("202"));
            e.Set(Per::PayrollCSid, QStringLiteral("BOB123"));
            e.Set(Per::PayrollCSDept, QStringLiteral("02"));
            e.Set(Per::RegCSid, QStringLiteral("R"));
            e.Set(Per::HolCSid, QStringLiteral("H"));
            e.Set(Per::VacCSid, QStringLiteral("V"));
            e.Set(Per::SickCSid, QStringLiteral("S"));
            e.Set(Per::SharpID, QStringLiteral("1002"));
            e.Set(Per::DataTelID, QStringLiteral("BOB"));
            e.Set(Per::HourlyRate, Money::FromDouble(15));
            // With MultiplyOT and MultiplyDT set, these two rates are factors: 15 * 1.5 = 22.5 and
            // 15 * 2 = 30, the amounts in bob below.
            e.Set(Per::OTRate, Money::FromDouble(1.5));
            e.Set(Per::MultiplyOT, true);
            e.Set(Per::DTRate, Money::FromDouble(2));
            e.Set(Per::MultiplyDT, true);
        });
        // Cid has no department, no rates and no EasypayID, so exports meet blank values beside
        // real hours.
        m_cid = AddEmployee(QStringLiteral("3"), QStringLiteral("Cid"));
        Edit(m_cid, [](Record& e) {
            e.Set(Per::ADPID, QStringLiteral("C003"));
            e.Set(Per::PayChexID, QStringLiteral("303"));
            e.Set(Per::PayrollCSid, QStringLiteral("0003"));
            e.Set(Per::SharpID, QStringLiteral("1003"));
            e.Set(Per::DataTelID, QStringLiteral("CID"));
        });
        // Dee gets no payroll IDs at all.
        m_dee = AddEmployee(QStringLiteral("4"), QStringLiteral("Dee"));
        m_fay = AddEmployee(QStringLiteral("5"), QStringLiteral("Fay"));
        Edit(m_fay, [](Record& e) {
            e.Set(Per::ADPID, QStringLiteral("F005"));
            e.Set(Per::PayChexID, QStringLiteral("505"));
            e.Set(Per::EasypayID, QStringLiteral("E5"));
            e.Set(Per::PayrollCSid, QStringLiteral("0005"));
            e.Set(Per::SharpID, QStringLiteral("1005"));
            e.Set(Per::DataTelID, QStringLiteral("FAY"));
            e.Set(Per::HourlyRate, Money::FromDouble(12.5));
        });

        // Each work record carries its own rates, so these have to match the ones set on the
        // employees above.
        const Rates ann{20, 30, 40};
        const Rates bob{15, 22.5, 30};
        AddPaid(m_ann, HoursType::Regular, Dec(5, 8, 0), Dec(5, 12, 0), ann, m_assembly);  // before the start
        // Starts at the first instant of the week. Ann's regular hours inside it are 4 on the 6th,
        // 9 on each day from the 7th to the 10th and 8.5 on the 11th: 48.5 in all, or 8.5 over her
        // limit.
        AddPaid(m_ann, HoursType::Regular, Dec(6, 0, 0), Dec(6, 4, 0), ann, m_assembly);
        AddPaid(m_ann, HoursType::Regular, Dec(7, 8, 0), Dec(7, 12, 0), ann, m_assembly);
        AddPaid(m_ann, HoursType::Lunch, Dec(7, 12, 0), Dec(7, 12, 30), ann, m_assembly);
        AddPaid(m_ann, HoursType::Regular, Dec(7, 12, 30), Dec(7, 17, 30), ann, m_repair);
        for (int day = 8; day <= 10; ++day) {
            AddPaid(m_ann, HoursType::Regular, Dec(day, 8, 0), Dec(day, 17, 0), ann, m_assembly);
        }
        AddPaid(m_ann, HoursType::Regular, Dec(11, 8, 0), Dec(11, 16, 30), ann, m_assembly);
        // Split at midnight: one minute on the last day, the rest after the end.
        AddPaid(m_ann, HoursType::Sick, Dec(12, 23, 59), Dec(13, 0, 29), ann, {});
        // Starts at the first instant after the week, so it must not count.
        AddPaid(m_ann, HoursType::Regular, Dec(13, 0, 0), Dec(13, 2, 0), ann, m_assembly);

        // Bob works 10 hours and, after a pause, 5 more. His limits make that 8 regular, 4
        // overtime and 3 double time. The first limit is reached at 14:00 on one job and the
        // second at 18:30 on the other, so both records have to be divided.
        AddPaid(m_bob, HoursType::Regular, Dec(8, 6, 0), Dec(8, 16, 0), bob, m_assembly);
        AddPaid(m_bob, HoursType::Pause, Dec(8, 16, 0), Dec(8, 16, 30), bob, m_assembly);
        AddPaid(m_bob, HoursType::Regular, Dec(8, 16, 30), Dec(8, 21, 30), bob, m_repair);
        AddPaid(m_bob, HoursType::Holiday, Dec(9, 0, 0), Dec(9, 8, 0), bob, {});
        AddPaid(m_bob, HoursType::Vacation, Dec(10, 8, 0), Dec(10, 16, 0), bob, {});
        AddPaid(m_bob, HoursType::Sick, Dec(11, 8, 0), Dec(11, 12, 0), bob, {});
        AddPaid(m_bob, HoursType::Break, Dec(11, 12, 0), Dec(11, 12, 20), bob, {});

        // Four hours at no rate, with a production of 12.5, the only record here that has one.
        AddPaid(m_cid, HoursType::Regular, Dec(7, 9, 0), Dec(7, 13, 0), Rates{}, m_repair, 12.5);
        // A pause is all Dee has. Fay follows her, so an export that skips Dee must still go on to
        // the next employee.
        AddPaid(m_dee, HoursType::Pause, Dec(7, 10, 0), Dec(7, 10, 20), Rates{}, {});
        // 2:10 on the last day: 2.1666... hours.
        AddPaid(m_fay, HoursType::Regular, Dec(12, 9, 0), Dec(12, 11, 10), Rates{12.5, 0, 0}, m_assembly);
        // Done after the last insert, so that the caches include the employees and jobs added
        // above.
        m_caches->ReloadCaches();
    }

    // AddAccount creates the row and returns its link. The payroll codes are added by reading that
    // row, changing the copy and writing it back. J1 passes an empty dataTelEt and J2 a filled
    // one, so both cases occur.
    QString AddJob(const QString& id, const QString& adp, const QString& paychex, const QString& dataTel,
                   const QString& dataTelEt) {
        const QString link = AddAccount(id, id, 0);
        Record r = m_data->Acct().NewImage();
        EXPECT_TRUE(m_data->Acct().FindImage(Acct::Link, link, r));
        r.Set(Acct::ADPDescr, adp);
        r.Set(Acct::PaychexJobID, paychex);
        r.Set(Acct::DataTelID, dataTel);
        r.Set(Acct::DataTelET, dataTelEt);
        m_data->Acct().LocateForEdit(m_data->Acct().KeyOf(r));
        (void)m_data->Acct().UpdateImage(r);
        return link;
    }

    // Reads the employee's row, lets change alter the copy and writes it back, so many fields take
    // a single update.
    template <typename F>
    void Edit(const QString& employee, F change) {
        Record r = m_data->Per().NewImage();
        EXPECT_TRUE(m_data->Per().FindImage(Per::Link, employee, r));
        change(r);
        m_data->Per().LocateForEdit(m_data->Per().KeyOf(r));
        (void)m_data->Per().UpdateImage(r);
    }

    // Takes the rates as given and doesn't look at the employee. RealIn and RealOut repeat InDate
    // and OutDate, so a result doesn't depend on which pair is used. A record that crosses
    // midnight is stored whole.
    void AddPaid(const QString& emp, HoursType type, DateTime in, DateTime out, const Rates& rates, const QString& job,
                 double production = 0) {
        Record r = m_data->Times().NewImage();
        r.Set(Times::Emp, emp);
        r.Set(Times::TimeHT, static_cast<int>(type));
        r.Set(Times::InDate, in);
        r.Set(Times::OutDate, out);
        r.Set(Times::RealIn, in);
        r.Set(Times::RealOut, out);
        r.Set(Times::Job, job);
        r.Set(Times::Production, production);
        r.Set(Times::PayRate, Money::FromDouble(rates.hourly));
        r.Set(Times::OTRate, Money::FromDouble(rates.ot));
        r.Set(Times::DTRate, Money::FromDouble(rates.dt));
        m_data->Times().InsertImage(r);
    }

    // Holds references to members and a callback that captures this, so a dialog must not outlive
    // the fixture. The callback opens nothing: it notes the path and answers with m_openWorks. The
    // folder ends in a slash because file names are appended to it directly. The day is fixed at
    // 16 December 2026, which keeps dated file names the same on every run.
    PayrollContext Context() {
        return PayrollContext{*m_data,
                              *m_location,
                              *m_caches,
                              m_interaction,
                              m_progress,
                              m_dir.Path() + QStringLiteral("/"),
                              QDate(2026, 12, 16),
                              [this](const QString& path) {
                                  m_opened.push_back(path);
                                  return m_openWorks;
                              }};
    }

    // A file that can't be opened gives the same empty result as an empty file.
    [[nodiscard]] QByteArray Read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Keeps each progress window's label and its last step.
    struct RecordingProgress final : Progress {
        void Show(const QString& caption, const QString&, int maximum) override {
            shown.push_back({caption, maximum, 0});
        }
        // Goes to the window shown last, so Show must come before the first Step.
        void Step(int position, const QString&) override { shown.back().last = position; }
        void End() override { ++ended; }
        struct Window {
            QString caption;
            int maximum;
            int last;
        };
        std::vector<Window> shown;
        int ended = 0;
    };

    std::unique_ptr<TestStore> m_store;
    // Has to stay above m_interaction, which is built from it, since members are initialized in
    // the order they are declared.
    ReadyCounter m_ready;
    ScriptedInteraction m_interaction{m_ready};
    RecordingProgress m_progress;
    std::vector<QString> m_opened;
    // A test sets this to false to play a file that can't be opened.
    bool m_openWorks = true;
    QString m_ann, m_bob, m_cid, m_dee, m_fay, m_assembly, m_repair;
};

}  // namespace horvik::test
