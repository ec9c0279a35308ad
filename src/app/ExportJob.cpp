/*
 * Produces export bytes either at once or on a worker thread, by size and format. Only a PNG whose
 * pixel side exceeds largeExportPixels goes to QtConcurrent; its future is watched by m_watcher,
 * whose finished handler runs on this object's thread and hands non-empty bytes to the stored
 * callback. Only one export runs at a time: start returns immediately while m_running is set.
 */
#include "app/ExportJob.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace velmora {

ExportJob::ExportJob(QObject *parent)
    : QObject(parent)
    , m_watcher(new QFutureWatcher<std::optional<QByteArray>>(this))
{
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this] {
        const std::optional<QByteArray> bytes = m_watcher->result();
        // The callback is moved out before m_running drops, so a callback or runningChanged slot
        // that starts the next export neither finds the job busy nor loses its own new callback.
        const Finished finished = std::move(m_finished);
        m_running = false;
        emit runningChanged(false);
        if (bytes && !bytes->isEmpty() && finished)
            finished(*bytes);
    });
}

void ExportJob::start(ExportFormat format, const QRMatrix &matrix, const QRStyle &style,
                      const ExportSize &size, Finished finished)
{
    if (m_running)
        return;
    // A 1024-pixel PNG is not above the 1024 limit and is made here; a 2048-pixel one goes to the
    // worker. SVG and PDF are always made here.
    if (format != ExportFormat::png || !(size.pixels() > largeExportPixels)) {
        const std::optional<QByteArray> bytes = exportData(format, matrix, style, size);
        if (bytes && !bytes->isEmpty())
            finished(*bytes);
        return;
    }
    // The worker gets copies: the code and style may change while it draws.
    m_finished = std::move(finished);
    m_running = true;
    m_watcher->setFuture(QtConcurrent::run(
        [format, matrix, style, size] { return exportData(format, matrix, style, size); }));
    emit runningChanged(true);
}

} // namespace velmora
