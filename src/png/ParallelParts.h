#pragma once

// Work on a large bitmap split into parts of rows, each part on a thread of
// its own: drawing and compressing a 1024-px code take a few milliseconds
// each, long enough to share out, short enough that a part must not wait for
// a thread to be made. Shared by the renderer and the PNG encoder.

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <latch>
#include <vector>

namespace velmora {

/// How many parts work on `pixels` pixels is split into: one per processor,
/// at most four, and none smaller than a quarter of a million pixels, below
/// which a thread costs more than it saves.
inline int partsFor(qint64 pixels)
{
    constexpr qint64 partPixels = 256 * 1024;
    return static_cast<int>(std::clamp<qint64>(std::min<qint64>(pixels / partPixels, QThread::idealThreadCount()), 1, 4));
}

/// Runs work(0) ... work(parts - 1) and returns when all are done: the first
/// on the calling thread, the others on pool threads that are free at once,
/// or else on the calling thread as well (which may itself be a pool thread).
inline void runParts(int parts, const std::function<void(int part)> &work)
{
    std::latch done(std::max(parts - 1, 0));
    std::vector<int> here;
    for (int part = 1; part < parts; ++part) {
        const bool started = QThreadPool::globalInstance()->tryStart([&work, &done, part] {
            work(part);
            done.count_down();
        });
        if (!started) {
            here.push_back(part);
            done.count_down();
        }
    }
    work(0);
    for (int part : here)
        work(part);
    done.wait();
}

} // namespace velmora
