#pragma once

#include <QString>

namespace fv::sync {

// What a running table update shows: the window's labels, bars and "Obs" log,
// or the lines of the command line. Called on the thread that runs the update.
class UpdateObserver {
public:
    virtual ~UpdateObserver() = default;
    virtual void addObs(const QString &line) = 0;    // a line of the log
    virtual void showTable(const QString &name) = 0; // the table being loaded
    virtual void overallProgress(int position, int maximum, const QString &text) = 0;
    virtual void tableProgress(int position, int maximum) = 0; // rows of the current table
};

} // namespace fv::sync
