#pragma once

#include "core/Interaction.h"
#include "core/Progress.h"
#include "store/Database.h"

#include <QDate>
#include <QString>

#include <functional>

namespace horvik {

class Caches;
class CurrentLocation;
class DataModule;

// What the export and import of table data are given by the program around them: the data, the
// doors to the person and the folders, which live above this room.
struct DataExchangeContext {
    DataModule& data;
    CurrentLocation& location;
    Caches& caches;
    Interaction& interaction;
    Progress& progress;
    QString exportFolder;  // ends with a separator
    QDate today;
};

// The two kinds of table files.
enum class TableFileType { Native, DBase };

// Turns the change log and audit stamping off for a bulk run and restores them after it.
class ChangeLogOff {
public:
    explicit ChangeLogOff(Database& db) : m_db(db), m_log(db.changeLog), m_stamping(db.auditStamping) {
        db.changeLog = false;
        db.auditStamping = false;
    }
    ~ChangeLogOff() {
        m_db.changeLog = m_log;
        m_db.auditStamping = m_stamping;
    }
    ChangeLogOff(const ChangeLogOff&) = delete;
    ChangeLogOff& operator=(const ChangeLogOff&) = delete;

private:
    Database& m_db;
    bool m_log;
    bool m_stamping;
};

// Ends a progress window that was shown, however the work ends.
class ProgressShown {
public:
    explicit ProgressShown(Progress& progress) : m_progress(progress) {}
    ~ProgressShown() {
        if (m_shown) m_progress.End();
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;
    void Show(const QString& caption, const QString& text) {
        if (m_shown) m_progress.End();
        m_progress.Show(caption, text, 0);
        m_shown = true;
    }

private:
    Progress& m_progress;
    bool m_shown = false;
};

}  // namespace horvik
