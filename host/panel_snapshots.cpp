/*
 * Renders each registered panel to a PNG in memory, then writes it to a path fixed at
 * registration. Check compares the caller's clock with the next due time and hands over to
 * SaveAll, which can also be called directly and leaves that schedule unchanged.
 */
#include "host/panel_snapshots.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <utility>

#include "host/notification_log.h"
#include "host/output_files.h"
#include "pages/bird_panel.h"
#include "recording/file_naming.h"

namespace warblex::host {

PanelSnapshots::PanelSnapshots(std::string folder, double everySeconds, NotificationLog& log)
    : folder_(std::move(folder)), everySeconds_(everySeconds), log_(log) {}

void PanelSnapshots::Add(const std::string& birdName, pages::CwbBirdPanel& panel) {
    if (folder_.empty())
        return;
    // Only the pointer is kept, so the panel must outlive every later snapshot.
    panels_.push_back(
        Watched{birdName, folder_ + "/" + SafeFileNamePart(birdName) + ".png", &panel, false});
}

void PanelSnapshots::Check(double now) {
    if (panels_.empty())
        return;
    // A negative due time marks the first call, which only starts the clock: at 3 with a period of
    // 10, the first snapshot is due at 13.
    if (nextDue_ < 0)
        nextDue_ = now + everySeconds_;
    if (now < nextDue_)
        return;
    // Missed periods are skipped: due at 13 with a period of 10, a call at 35 saves once and moves
    // the due time to 43. The period must be above zero for the loop to end.
    SaveAll();
    // The next one a whole period on, even when this one came late.
    while (nextDue_ <= now)
        nextDue_ += everySeconds_;
}

void PanelSnapshots::SaveAll() {
    for (Watched& watched : panels_) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        std::string problem;
        // Encoding into memory first means a failed encoding leaves the previous file untouched.
        bool saved = watched.panel->grab().toImage().save(&buffer, "PNG");
        if (!saved)
            problem = "the picture could not be made";
        else
            saved = WriteWholeFile(watched.path, png.toStdString(), problem);
        if (!saved && !watched.failing)
            log_.StatusLine(watched.birdName, "WARNING: the snapshot " + watched.path +
                                                  " could not be written: " + problem);
        // Set after the warning test, which needs the previous round's result.
        watched.failing = !saved;
    }
}

}  // namespace warblex::host
