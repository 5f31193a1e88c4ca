#include "core/HorvikError.h"
#include "store/FrameworkFixture.h"
#include "store/engine/Engine.h"

namespace horvik::test {
namespace {

using ReadPath = FrameworkFixture;

// Sample's fields under another table's name, as a work table holds them.
TableDef SampleLayout() {
    TableDef def(QStringLiteral("Work"));
    DefineSampleFields(def);
    return def;
}

// Writes values past what the fields hold straight into the stored row, as another program could.
void StoreRaw(Engine& engine, const QString& link, const std::vector<std::pair<int, Value>>& values,
              const TableDef& def) {
    QStringList sets;
    for (const auto& [field, value] : values) sets << Engine::Quote(def.Field(field).name) + QStringLiteral(" = ?");
    std::unique_ptr<Statement> s =
        engine.Prepare(QStringLiteral("UPDATE ") + Engine::Quote(def.TableName()) + QStringLiteral(" SET ") +
                       sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                       Engine::Quote(QStringLiteral("Link")) + QStringLiteral(" = ?"));
    int n = 1;
    for (const auto& [field, value] : values) s->Bind(n++, value);
    s->Bind(n, Value(link));
    s->Step();
}

// Every way of reading rows gives a stored value as an image holds it: texts cut to their width (the
// same cut text for a row whose text is shared with the one before), whole numbers within their kind,
// dates without their time and times without their date.
TEST_P(ReadPath, StoredValuesBeyondTheirFieldsReadAsAnImageHoldsThem) {
    const QString longName = QStringLiteral("A name that is far longer than thirty characters");
    const QString longEmp = QStringLiteral("00010000000ABCDE");
    struct Row {
        const char* id;
        std::int64_t count;
        std::int64_t total;
    };
    const Row rows[] = {{"R1", 70000, (std::int64_t{1} << 33) + 7}, {"R2", -5, -(std::int64_t{1} << 40)}};
    std::vector<Record> expected;
    for (const Row& row : rows) {
        Record r = NewSample(QString::fromLatin1(row.id));
        m_sample->InsertImage(r);
        const std::vector<std::pair<int, Value>> raw = {
            {Sample::Name, longName},         {Sample::Emp, longEmp}, {Sample::Count, row.count},
            {Sample::Total, row.total},       {Sample::Active, 2},    {Sample::Day, DateTime(46000.75)},
            {Sample::At, DateTime(46000.25)}, {Sample::Kind, 7},      {Sample::Hours, 7.25}};
        StoreRaw(m_db->Db(), r.Text(Sample::Link), raw, m_sample->Def());
        for (const auto& [field, value] : raw) r.Set(field, value);
        expected.push_back(r);
    }
    EXPECT_EQ(expected[0].Text(Sample::Name).size(), 30);
    EXPECT_EQ(expected[0].Int(Sample::Count), 65535);
    EXPECT_EQ(expected[1].Int(Sample::Count), 0);
    EXPECT_DOUBLE_EQ(expected[0].Date(Sample::At).Days(), 0.25);

    const Query all = Query().OrderBy(Sample::ID);
    EXPECT_EQ(m_sample->Select(all), expected);
    std::vector<Record> scanned;
    m_sample->Scan(all, [&](const Record& r) {
        scanned.push_back(r);
        return true;
    });
    EXPECT_EQ(scanned, expected);
    const TableDef layout = SampleLayout();
    std::vector<Record> taken;
    m_sample->ScanAs(all, layout, [&](Record&& r) {
        taken.push_back(std::move(r));
        return true;
    });
    EXPECT_EQ(taken, expected);
    std::optional<Record> first = m_sample->First(all);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, expected[0]);
}

// Records taken in another definition of the same fields belong to it and hold what Scan reads, named
// fields alone when the query names them; a definition whose fields differ is refused.
TEST_P(ReadPath, ScanAsMakesRecordsOfTheLayoutOrRefusesOtherFields) {
    for (int i = 0; i < 3; ++i) {
        Record r = NewSample(QStringLiteral("S%1").arg(i), QStringLiteral("Same name"));
        r.Set(Sample::Hours, 1.5 * i);
        r.Set(Sample::Stamp, DateTime(46000.0 + i));
        r.Set(Sample::Notes, QStringLiteral("note %1").arg(i));
        r.Set(Sample::Print, QByteArray("\x01\x02", 2));
        r.Set(Sample::Rate, Money::FromDouble(12.5));
        m_sample->InsertImage(r);
    }
    const TableDef layout = SampleLayout();
    for (const Query& q :
         {Query().OrderBy(Sample::ID), Query().OrderBy(Sample::ID).Fields({Sample::Hours, Sample::ID})}) {
        SCOPED_TRACE(q.FieldList().size());
        std::vector<Record> scanned;
        m_sample->Scan(q, [&](const Record& r) {
            scanned.push_back(r);
            return true;
        });
        std::vector<Record> taken;
        m_sample->ScanAs(q, layout, [&](Record&& r) {
            taken.push_back(std::move(r));
            return taken.size() < 2;
        });
        ASSERT_EQ(scanned.size(), 3u);
        ASSERT_EQ(taken.size(), 2u);
        for (std::size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(&taken[i].Def(), &layout);
            EXPECT_EQ(taken[i], scanned[i]);
        }
        EXPECT_EQ(taken[1].Float(Sample::Hours), 1.5);
        EXPECT_EQ(taken[1].Text(Sample::Name).isEmpty(), !q.FieldList().empty());
    }

    TableDef narrower(QStringLiteral("Work"));
    for (FieldDef f : m_sample->Def().Fields()) {
        if (f.name == QStringLiteral("Name")) f.size = 20;
        narrower.AddField(f);
    }
    TableDef longer = SampleLayout();
    longer.DefineText(QStringLiteral("Extra"), 10);
    for (const TableDef* other : {&narrower, &longer}) {
        int visited = 0;
        EXPECT_THROW(m_sample->ScanAs(Query(), *other,
                                      [&](Record&&) {
                                          ++visited;
                                          return true;
                                      }),
                     HorvikError);
        EXPECT_EQ(visited, 0);
    }
}

// Texts that repeat from row to row read as they are stored whether or not the read still shares them:
// more distinct names than it keeps, each coming back later, beside links that repeat throughout.
TEST_P(ReadPath, RepeatedTextsReadRightPastTheSharedLimit) {
    constexpr int kRows = 1200;
    constexpr int kNames = 1100;
    const QString emps[] = {QStringLiteral("000100000001"), QStringLiteral("000100000002"), QString()};
    {
        Transaction tx(*m_db);
        for (int i = 0; i < kRows; ++i) {
            Record r = NewSample(QStringLiteral("S%1").arg(i), QStringLiteral("Name %1").arg(i % kNames));
            r.Set(Sample::Count, i);
            r.Set(Sample::Emp, emps[i % 3]);
            m_sample->InsertImage(r, {}, false);
        }
        tx.Commit();
    }
    int seen = 0;
    m_sample->Scan(Query().OrderBy(Sample::Count), [&](const Record& r) {
        const int i = static_cast<int>(r.Int(Sample::Count));
        EXPECT_EQ(i, seen);
        EXPECT_EQ(r.Text(Sample::Name), QStringLiteral("Name %1").arg(i % kNames));
        EXPECT_EQ(r.Text(Sample::Emp), emps[i % 3]);
        EXPECT_EQ(r.Text(Sample::ID), QStringLiteral("S%1").arg(i));
        ++seen;
        return true;
    });
    EXPECT_EQ(seen, kRows);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadPath, ::testing::Values(kBuiltEngine), EngineTestName);

}  // namespace
}  // namespace horvik::test
