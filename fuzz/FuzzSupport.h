#pragma once

// What every fuzz target shares: a Qt application object (image plugins and
// fonts need one), created once, offscreen.

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace velmora::fuzz {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "velmora-fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Image plugins report broken input through the message log; a
        // fuzzer feeds nothing else, so the notes are only noise.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
            if (type == QtFatalMsg)
                std::abort();
        });
        new QGuiApplication(argc, argv);
    }
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// Stops the run with a report when a property that must hold does not.
#define VELMORA_FUZZ_CHECK(condition) \
    do {                              \
        if (!(condition)) {           \
            __builtin_trap();         \
        }                             \
    } while (false)

} // namespace velmora::fuzz
