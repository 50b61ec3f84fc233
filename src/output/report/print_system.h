#pragma once
// The print system a report job goes to when it is printed rather than
// previewed: a printer whose driver either prints the job or, while an
// output file is set, writes it into that file instead (the print file).
// The program's one is the Qt printer (src/ui/report); tests may give any.
//
// A job is started with startJob and ended by its sink's finish(); the
// sink stays valid until the next job starts.  The output file may only
// be changed while no job is running.

#include <QString>

#include "output/report/page_sink.h"

namespace tv {

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // Where the printer's jobs go: empty for the printer itself, else the
    // file its driver writes them to.
    virtual QString outputFile() const = 0;
    virtual void setOutputFile(const QString& file) = 0;
    // Starts a job; `title` names it in the printer's queue (empty: no
    // title of its own).  Failures show in the sink's problem().
    virtual PageSink& startJob(const QString& title) = 0;
};

}  // namespace tv
