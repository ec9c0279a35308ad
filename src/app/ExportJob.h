#pragma once

// Makes the bytes of an export. A PNG larger than largeExportPixels a side
// takes up to seconds to draw and is made on a worker thread so the window
// stays responsive; anything smaller is made at once.

#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>

template <typename T>
class QFutureWatcher;

namespace velmora {

/// PNG sides up to this many pixels are made on the UI thread: a few tens of
/// milliseconds at most. Larger ones take up to seconds and are made off it.
inline constexpr double largeExportPixels = 1024;

class ExportJob : public QObject {
    Q_OBJECT
public:
    explicit ExportJob(QObject *parent = nullptr);

    using Finished = std::function<void(const QByteArray &bytes)>;
    /// Makes `format` of `matrix` in `style` at `size` and hands the bytes to
    /// `finished`: before returning for a small export, from the event loop
    /// for a large PNG. `finished` is never called when the bytes cannot be
    /// made. Does nothing while an export is running.
    void start(ExportFormat format, const QRMatrix &matrix, const QRStyle &style,
               const ExportSize &size, Finished finished);
    /// True while a large PNG is being drawn.
    bool isRunning() const { return m_running; }

signals:
    void runningChanged(bool running);

private:
    QFutureWatcher<std::optional<QByteArray>> *m_watcher = nullptr;
    Finished m_finished;
    bool m_running = false;
};

} // namespace velmora
