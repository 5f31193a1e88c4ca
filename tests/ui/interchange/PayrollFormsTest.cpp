/*
 * Runs the payroll export dialogs over real export models and checks start values, written files,
 * the overwrite question, saved choices and file selection. A test makes the model for a format,
 * opens a form on it, sets the controls by object name and presses OK, then reads the form, the
 * written file, the stored configuration or the recorded messages. File choices go through the
 * form's own door, while overwrite questions and the failure message are read from m_interaction.
 */
#include "interchange/PayrollFixture.h"
#include "interchange/payroll/AdpExport.h"
#include "interchange/payroll/DataTelExport.h"
#include "interchange/payroll/EasyPayExport.h"
#include "interchange/payroll/PaychexExport.h"
#include "interchange/payroll/PayrollCsExport.h"
#include "interchange/payroll/SharpExport.h"
#include "ui/interchange/PayrollForms.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/DialogScript.h"

namespace horvik::test {
namespace {

using ui::PayrollForm;

// The form's own door: the save dialog answers from a queue (cancel when empty) and every request and
// message is kept.
class FileDoor final : public Interaction {
public:
    explicit FileDoor(ReadyCounter& ready) : Interaction(ready) {}
    std::deque<QString> answers;
    std::vector<FileChoice> asked;
    std::vector<QString> messages;

protected:
    void DoShowMessage(const MessageRequest& request) override { messages.push_back(request.text); }
    // A question asked through this door gets its default and is not recorded.
    bool DoQuestion(const QString&, bool defaultYes) override { return defaultYes; }
    QString DoChooseFile(const FileChoice& choice) override {
        asked.push_back(choice);
        if (answers.empty()) return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The period runs from a Sunday to the Saturday after it, seven days with both ends counted.
const QDate kStart(2026, 12, 6);
const QDate kEnd(2026, 12, 12);

class PayrollFormsTest : public PayrollFixture {
protected:
    // Maps the format keys used by the case tables and the options files to export models. An
    // unknown key records a failure and gives null, so callers check the pointer before they open
    // a form on it.
    std::unique_ptr<PayrollExport> Make(const QString& format) {
        if (format == QStringLiteral("adp")) return std::make_unique<TExpADP>(Context(), kStart, kEnd);
        if (format == QStringLiteral("paychex")) return std::make_unique<TExpPayChex>(Context(), kStart, kEnd);
        if (format == QStringLiteral("millennium")) return std::make_unique<TExpSharp>(Context(), kStart, kEnd);
        if (format == QStringLiteral("easypay")) return std::make_unique<TExpEPay>(Context(), kStart, kEnd);
        if (format == QStringLiteral("payrollcs")) return std::make_unique<TExpCS>(Context(), kStart, kEnd);
        if (format == QStringLiteral("datatel")) return std::make_unique<TExpDTel>(Context(), kStart, kEnd);
        ADD_FAILURE() << "unknown format " << format.toStdString();
        return nullptr;
    }

    // The form works on the caller's model and does not own it. Callers declare the model before
    // the form, so the form is destroyed first.
    std::unique_ptr<PayrollForm> Open(PayrollExport& model) {
        auto form = std::make_unique<PayrollForm>(model, m_caches->PerMem(), m_data->Per(), m_door);
        form->show();
        return form;
    }

    // click() runs the connected handlers before it returns, so the form's result and the file can
    // be checked straight after.
    static void Ok(PayrollForm& form) { Child<QPushButton>(form, "ok").click(); }

    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A control's value as text: a check box "1" or "0", a date as yyyy-MM-dd, a box its text.
    static QString ValueOf(PayrollForm& form, const char* name) {
        QWidget& w = Child<QWidget>(form, name);
        // None of the four control types derives from another, so the order of the casts does not
        // matter.
        if (auto* box = qobject_cast<QCheckBox*>(&w))
            return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        if (auto* date = qobject_cast<QDateEdit*>(&w)) return date->date().toString(Qt::ISODate);
        if (auto* edit = qobject_cast<QLineEdit*>(&w)) return edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(&w)) return combo->currentText();
        ADD_FAILURE() << name << " is no control the form binds";
        return {};
    }

    FileDoor m_door{m_ready};
};

// One row of the start value table. Each controls entry pairs an object name with the text ValueOf
// should give; the same names tell the test which format controls may exist on that form.
struct StartCase {
    const char* format;
    const char* caption;
    const char* file;  // in the desktop folder
    std::vector<std::pair<const char*, const char*>> controls;
};

// Every dialog opens with its caption and the model's start values: the period given, all employees,
// the default file, viewing on, and the format's own controls (the PayChex and Millennium boxes from
// the location's saved choices).
TEST_F(PayrollFormsTest, EachDialogOpensWithTheModelsStartValues) {
    // Set before the models are made. The two PayChex flags differ, so boxes bound to each other's
    // field would fail.
    Config().Set(Loc::PaychexUseHVRates, true);
    Config().Set(Loc::PaychexUseZero, false);
    Config().Set(Loc::SharpIncZero, true);
    // The 16 December in the file names, the batch number and tcDate is neither end of the period,
    // so a start value taken from kStart or kEnd would fail.
    const StartCase cases[] = {
        {"adp", "ADP Export", "ADP 2026-12-16.csv", {{"BatchID", "20261216"}}},
        {"paychex", "PayChex Export", "C123_ta.txt", {{"UseHVRates", "1"}, {"ExpZero", "0"}, {"UseDept", "0"}}},
        {"millennium", "Millennium Payroll Export", "Payroll-20261216.csv", {{"ExpZero", "1"}}},
        {"payrollcs", "Payroll CS Export", "CS 2026-12-16.txt", {}},
        {"easypay", "Easypay Export", "EasyPay 2026-12-16.csv", {{"tcDate", "2026-12-16"}, {"hvPayrates", "0"}}},
        {"datatel", "DATATEL Payroll Export", "DATATEL-20261216.csv", {{"PayCycle", ""}}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.format);
        std::unique_ptr<PayrollExport> model = Make(QString::fromLatin1(c.format));
        ASSERT_NE(model, nullptr);
        std::unique_ptr<PayrollForm> form = Open(*model);
        EXPECT_EQ(form->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(ValueOf(*form, "StartDate"), QStringLiteral("2026-12-06"));
        EXPECT_EQ(ValueOf(*form, "EndDate"), QStringLiteral("2026-12-12"));
        EXPECT_EQ(ValueOf(*form, "EmpLookup"), QString());
        EXPECT_EQ(ValueOf(*form, "FileEdit"), m_dir.Path() + QLatin1Char('/') + QString::fromLatin1(c.file));
        EXPECT_EQ(ValueOf(*form, "View"), QStringLiteral("1"));
        EXPECT_EQ(Child<QPushButton>(*form, "SelBut").text(), QStringLiteral("Selec&t"));
        for (const auto& [name, value] : c.controls)
            EXPECT_EQ(ValueOf(*form, name), QString::fromLatin1(value)) << name;
        // Lists the format controls named in the table above; a new one has to be added here too.
        // For "adp" only BatchID is its own, so the other six must be absent.
        for (const char* other : {"BatchID", "UseHVRates", "ExpZero", "UseDept", "tcDate", "hvPayrates", "PayCycle"}) {
            // Compares the characters with qstrcmp, because == on two char pointers would compare
            // addresses.
            const bool own = std::any_of(c.controls.begin(), c.controls.end(),
                                         [other](const auto& control) { return qstrcmp(control.first, other) == 0; });
            if (!own) {
                EXPECT_EQ(form->findChild<QWidget*>(QString::fromLatin1(other)), nullptr) << other;
            }
        }
    }
}

// Reads key=value lines, split at the first '=', so "a=b=c" gives key "a" and value "b=c". Lines
// without '=' or starting with it are skipped, and a repeated key keeps its last value. A file
// that cannot be opened gives an empty map; the format is then empty and Make reports it.
QMap<QString, QString> ReadOptions(const QString& path) {
    QMap<QString, QString> options;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return options;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) options.insert(line.left(eq), line.mid(eq + 1));
    }
    return options;
}

// The golden files of the formats, written through the dialogs: each choice made on its control as a
// person makes it (the pay cycle typed in lower case), OK pressed. The file is then viewed and the
// dialog closes.
TEST_F(PayrollFormsTest, OkWritesTheFormatsGoldenFile) {
    const QDir data(QStringLiteral(HORVIK_TEST_DATA));
    // Each payroll-* folder is one case with an options file and an expected file, so a new folder
    // adds a case without a change here.
    const QStringList cases = data.entryList({QStringLiteral("payroll-*")}, QDir::Dirs, QDir::Name);
    // Without this check a wrong data path would run no case and still pass.
    ASSERT_FALSE(cases.isEmpty());
    BuildWeek();
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const QMap<QString, QString> o = ReadOptions(data.filePath(name + QStringLiteral("/options")));
        // Written for every case, also as false, so that one case's setting does not carry over to
        // the next.
        Config().Set(Loc::ADPGroup, o.value(QStringLiteral("group")) == QStringLiteral("1"));
        std::unique_ptr<PayrollExport> model = Make(o.value(QStringLiteral("format")));
        ASSERT_NE(model, nullptr);
        std::unique_ptr<PayrollForm> form = Open(*model);
        // QMap walks its keys in sorted order, so the controls are set in that order and not in
        // the order of the options file.
        for (auto option = o.cbegin(); option != o.cend(); ++option) {
            const QString& key = option.key();
            const QString& value = option.value();
            if (key == QStringLiteral("batch")) {
                QLineEdit& batch = Child<QLineEdit>(*form, "BatchID");
                // The box opens with a batch number in it, and typed keys would be added to that
                // text.
                batch.clear();
                QTest::keyClicks(&batch, value);
            } else if (key == QStringLiteral("pay-cycle")) {
                QTest::keyClicks(&Child<QLineEdit>(*form, "PayCycle"), value);
            } else if (key == QStringLiteral("card-date")) {
                Child<QDateEdit>(*form, "tcDate").setDate(QDate::fromString(value, Qt::ISODate));
            } else if (key == QStringLiteral("employee")) {
                QComboBox& employees = Child<QComboBox>(*form, "EmpLookup");
                // The " - " after the code keeps a short code from matching a longer one: "AN - "
                // does not match "ANN - Ann". findText gives -1 when nothing matches.
                const int index = employees.findText(value + QStringLiteral(" - "), Qt::MatchStartsWith);
                ASSERT_GT(index, 0) << "no employee " << value.toStdString();
                employees.setCurrentIndex(index);
            } else if (key != QStringLiteral("format") && key != QStringLiteral("group")) {
                // The rates box has another name on the EasyPay form. Any key not handled so far
                // ends up at UseDept, so a new kind of option needs its own branch before this
                // one.
                const char* box =
                    key == QStringLiteral("rates")
                        ? (o.value(QStringLiteral("format")) == QStringLiteral("easypay") ? "hvPayrates" : "UseHVRates")
                    : key == QStringLiteral("zero") ? "ExpZero"
                                                    : "UseDept";
                Child<QCheckBox>(*form, box).setChecked(value == QStringLiteral("1"));
            }
        }
        const QString out = m_dir.File(name + QStringLiteral(".out"));
        QLineEdit& file = Child<QLineEdit>(*form, "FileEdit");
        file.clear();
        // Typing fires textEdited as well as textChanged; setText would fire only the latter.
        QTest::keyClicks(&file, out);
        // Emptied for each case, so the comparison at the end sees just the file this dialog
        // opened.
        m_opened.clear();
        Ok(*form);
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_FALSE(form->isVisible());
        QFile expected(data.filePath(name + QStringLiteral("/expected")));
        // Opened without the Text flag, so the line ends of the expected file stay as stored.
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_EQ(Read(out).toStdString(), expected.readAll().toStdString());
        EXPECT_EQ(m_opened, std::vector<QString>{out});
    }
}

// The suffix is what follows the path in the question: for PayChex "Overwrite <path> ?", for ADP
// just "Overwrite <path>".
struct OverwriteCase {
    const char* format;
    const char* suffix;
};

// An existing file raises the question, " ?" ending it for PayChex, Millennium and DataTel. No keeps
// the dialog open and the file as it was; Yes on the next OK writes it.
TEST_F(PayrollFormsTest, TheOverwriteQuestionAnsweredNoKeepsTheDialogAndTheFile) {
    const OverwriteCase cases[] = {{"adp", ""},       {"paychex", " ?"}, {"millennium", " ?"},
                                   {"payrollcs", ""}, {"easypay", ""},   {"datatel", " ?"}};
    BuildWeek();
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(c.format);
        // The format is part of the name, so no case meets a file written by another.
        const QString path = m_dir.File(QString::fromLatin1(c.format) + QStringLiteral(".old"));
        WriteFile(path, "old\r\n");
        std::unique_ptr<PayrollExport> model = Make(QString::fromLatin1(c.format));
        ASSERT_NE(model, nullptr);
        std::unique_ptr<PayrollForm> form = Open(*model);
        Child<QLineEdit>(*form, "FileEdit").setText(path);
        // m_opened is not cleared in this loop, so it stays empty only if no format views its
        // file.
        Child<QCheckBox>(*form, "View").setChecked(false);
        // Drops the questions of the previous format, so that the count of one below belongs to
        // this dialog.
        m_interaction.Clear();
        m_interaction.QueueAnswer(false);
        Ok(*form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Read(path), QByteArray("old\r\n"));
        ASSERT_EQ(m_interaction.Questions().size(), 1U);
        EXPECT_EQ(m_interaction.Questions()[0].text,
                  QStringLiteral("Overwrite ") + path + QString::fromLatin1(c.suffix));
        EXPECT_FALSE(m_interaction.Questions()[0].defaultYes);

        // The same form is pressed again without being reopened, which shows that a No leaves it
        // usable.
        m_interaction.QueueAnswer(true);
        Ok(*form);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        // Checks only that the old bytes are gone; the exact content is the golden file test's
        // concern.
        EXPECT_NE(Read(path), QByteArray("old\r\n"));
        EXPECT_TRUE(m_opened.empty()) << "viewed though View was cleared";
    }
}

// One row per format that saves its choices: pathField is the location field for the folder, and
// boxes pairs each check box with its field.
struct LocationCase {
    const char* format;
    int pathField;
    std::vector<std::pair<const char*, int>> boxes;  // control and the field it is saved in
};

// PayChex and Millennium keep the dialog's folder and check boxes in the location record once their
// file exists; a file that cannot be created says so, closes the dialog and saves nothing.
TEST_F(PayrollFormsTest, PayChexAndMillenniumSaveTheirChoicesOnlyWhenTheFileWasCreated) {
    const LocationCase cases[] = {
        {"paychex", Loc::PaychexPath, {{"UseHVRates", Loc::PaychexUseHVRates}, {"ExpZero", Loc::PaychexUseZero}}},
        {"millennium", Loc::SharpPath, {{"ExpZero", Loc::SharpIncZero}}},
    };
    BuildWeek();
    for (const LocationCase& c : cases) {
        for (const bool creatable : {false, true}) {
            SCOPED_TRACE(std::string(c.format) + (creatable ? " created" : " not created"));
            // Every pass starts from empty paths and cleared flags, saved to the store. A value
            // found there later must therefore come from this dialog and not from the pass before.
            Config().Set(Loc::PaychexPath, QString());
            Config().Set(Loc::SharpPath, QString());
            Config().Set(Loc::PaychexUseHVRates, false);
            Config().Set(Loc::PaychexUseZero, false);
            Config().Set(Loc::SharpIncZero, false);
            SaveConfig();
            // Both formats share the "out" folder but use their own file names, so the second
            // raises no overwrite question. "missing" is never created, which makes opening the
            // file fail.
            const QString folder = m_dir.File(creatable ? QStringLiteral("out") : QStringLiteral("missing"));
            if (creatable) {
                ASSERT_TRUE(QDir().mkpath(folder));
            }
            std::unique_ptr<PayrollExport> model = Make(QString::fromLatin1(c.format));
            ASSERT_NE(model, nullptr);
            std::unique_ptr<PayrollForm> form = Open(*model);
            Child<QLineEdit>(*form, "FileEdit").setText(folder + QLatin1Char('/') + QString::fromLatin1(c.format));
            Child<QCheckBox>(*form, "View").setChecked(false);
            // The boxes are all ticked while the saved flags are false, so a stored true proves
            // that the dialog saved it.
            for (const auto& [box, field] : c.boxes) Child<QCheckBox>(*form, box).setChecked(true);
            m_interaction.Clear();
            Ok(*form);
            EXPECT_FALSE(form->isVisible()) << "the dialog closes either way";
            // Reads the record back from the store, where the reset above was saved too.
            const Record stored = StoredConfig();
            // Only the folder is kept, with its closing separator in native form: for out/paychex
            // the field holds the path of out/. After a failure it is still empty.
            EXPECT_EQ(stored.Text(c.pathField),
                      creatable ? QDir::toNativeSeparators(folder + QLatin1Char('/')) : QString());
            for (const auto& [box, field] : c.boxes) EXPECT_EQ(stored.Bool(field), creatable) << box;
            // back() needs a message to be there, so the empty check has to come first.
            const bool refused =
                !m_interaction.Messages().empty() &&
                m_interaction.Messages().back().text == QStringLiteral("Unable to create export file.");
            EXPECT_EQ(refused, !creatable);
        }
    }
}

// "Selec&t" asks the window system's save dialog with the format's title and filter, starting at the
// file (or in the export folder of an earlier run); the chosen path replaces the file, a cancel keeps it.
TEST_F(PayrollFormsTest, SelectAsksTheSaveDialogAndTakesTheChosenPath) {
    TExpPayChex model(Context(), kStart, kEnd);
    std::unique_ptr<PayrollForm> form = Open(model);
    QLineEdit& file = Child<QLineEdit>(*form, "FileEdit");
    const QString start = file.text();
    const QString chosen = m_dir.File(QStringLiteral("chosen.txt"));
    // Holds one answer only. The first click takes it, so the second click finds the queue empty
    // and counts as a cancel.
    m_door.answers = {chosen};
    Child<QPushButton>(*form, "SelBut").click();
    ASSERT_EQ(m_door.asked.size(), 1U);
    EXPECT_EQ(m_door.asked[0].title, QStringLiteral("Save Exported Data as"));
    EXPECT_EQ(m_door.asked[0].filter, QStringLiteral("Text Files (*.txt)"));
    EXPECT_EQ(m_door.asked[0].defaultPath, start);
    EXPECT_TRUE(m_door.asked[0].save);
    EXPECT_EQ(file.text(), chosen);
    // The choice reaches the model as well as the box, with no OK needed.
    EXPECT_EQ(model.FileEdit(), chosen);

    form->SetStartFolder(m_dir.File(QStringLiteral("exports")));
    Child<QPushButton>(*form, "SelBut").click();
    ASSERT_EQ(m_door.asked.size(), 2U);
    // The start folder replaces only the folder part; the file name chosen before is kept, giving
    // exports/chosen.txt.
    EXPECT_EQ(m_door.asked[1].defaultPath, m_dir.File(QStringLiteral("exports/chosen.txt")));
    EXPECT_EQ(file.text(), chosen) << "a cancelled dialog keeps the file";
}

// The pay cycle box keeps what the model keeps: four characters, upper case, as they are typed.
TEST_F(PayrollFormsTest, ThePayCycleIsCutAndUpperCasedAsItIsTyped) {
    TExpDTel model(Context(), kStart, kEnd);
    std::unique_ptr<PayrollForm> form = Open(model);
    QLineEdit& cycle = Child<QLineEdit>(*form, "PayCycle");
    // Five keys for a box of four: the 9 is dropped and "bw2x" becomes "BW2X", in the box and in
    // the model alike.
    QTest::keyClicks(&cycle, QStringLiteral("bw2x9"));
    EXPECT_EQ(cycle.text(), QStringLiteral("BW2X"));
    EXPECT_EQ(model.PayCycle(), QStringLiteral("BW2X"));
}

// The input lists name and pattern in turn, split by '|'. A name that already shows its pattern is
// kept, while "Text Files" gains " (*.txt)". Several pairs are joined by ";;", and the semicolon
// in "*.log;*.txt" becomes a blank, as Qt's filter syntax wants. Empty input gives an empty
// filter.
TEST(PayrollFileFilter, PairsBecomeTheFileDialogsFilter) {
    struct Case {
        const char* pairs;
        const char* filter;
    } const cases[] = {
        {"CSV Files (*.csv)|*.csv", "CSV Files (*.csv)"},
        {"Text Files|*.txt", "Text Files (*.txt)"},
        {"Text Files (*.txt)|*.txt|All Files (*.*)|*.*", "Text Files (*.txt);;All Files (*.*)"},
        {"Logs|*.log;*.txt", "Logs (*.log *.txt)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::FileDialogFilter(QString::fromLatin1(c.pairs)), QString::fromLatin1(c.filter)) << c.pairs;
    }
}

}  // namespace
}  // namespace horvik::test
