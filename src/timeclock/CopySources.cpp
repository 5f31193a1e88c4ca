/*
 * Wraps the in-memory tables of Caches in the function objects through which the time clock reads
 * its data, so that code using them needs no knowledge of the tables. The functions hold
 * references, not copies: each call sees the table as it is at that moment, and the tables must
 * outlive them.
 */
#include "timeclock/CopySources.h"

#include "store/Caches.h"
#include "store/MemTable.h"

namespace horvik {

RecordByLink CopyLookup(const MemTable& copy) {
    // An empty link gives null without a search, the same answer as for no record.
    return [&copy](const QString& link) { return Link::IsEmpty(link) ? nullptr : copy.FindByKey(Value(link)); };
}

RecordWalk CopyWalk(const MemTable& copy, const QString& indexName) {
    return [&copy, indexName](const std::function<void(const Record&)>& visit) {
        copy.ForEach(indexName, [&visit](const Record& r) {
            visit(r);
            return true;
        });
    };
}

EstimatesOfJob CopyEstimates(const MemTable& estimates) {
    return [&estimates](const QString& job) {
        std::vector<Record> records;
        // The same job at both ends limits the range to its records; they are copied out, so the
        // list does not depend on the table afterwards.
        for (const Record* r : estimates.Range(QStringLiteral("Job"), {Value(job)}, {Value(job)}))
            records.push_back(*r);
        return records;
    };
}

PhaseEstimates CopyPhaseEstimates(const Caches& caches) {
    return PhaseEstimates(CopyLookup(caches.AcctMem()), CopyEstimates(caches.EstMem()));
}

ClockedInSources CopyClockedInSources(const Caches& caches) {
    MemTable& in = caches.InMem();
    const MemTable& departments = caches.DeptMem();
    return ClockedInSources{CopyWalk(in, QStringLiteral("DT")),
                            CopyLookup(caches.PerMem()),
                            CopyLookup(caches.AcctMem()),
                            CopyLookup(departments),
                            [&departments] { return departments.RecordCount() > 0; },
                            [&in] { (void)in.LoadCopy(); }};
}

}  // namespace horvik
