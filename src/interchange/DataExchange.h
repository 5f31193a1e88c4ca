#pragma once

#include "core/Interaction.h"
#include "core/Progress.h"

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

}  // namespace horvik
