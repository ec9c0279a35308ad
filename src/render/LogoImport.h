#pragma once

// A logo's image: the limits every logo is held to wherever it comes from
// (the file picker, a drop, a file handed to the window, a record, a style
// file given to the command line), and reading a logo file the user chose.

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

/// The largest logo file (20 MB), checked before a file is read. A record
/// stores its logo in Base64, a third larger (26.7 MiB), which leaves more
/// than 5 MiB of the 32 MiB every record reader accepts for the rest.
inline constexpr qint64 maxLogoFileBytes = 20 * 1024 * 1024;

/// The most pixels a logo's image may have by its header (8192 × 8192, 67
/// megapixels: a 48- or 61-megapixel camera photo passes). Decoding touches
/// every pixel once however small the result, so this bounds the time; a
/// format that cannot decode scaled holds them all at once.
inline constexpr qint64 maxLogoImagePixels = qint64(8192) * 8192;

/// The most memory a decoder may hold for one logo (256 MiB): the image
/// allocation Qt's readers are held to, and the coefficients a progressive
/// (or multi-scan) JPEG keeps for its whole frame before it gives a row.
inline constexpr qint64 maxLogoDecoderBytes = qint64(256) * 1024 * 1024;

/// The most work a progressive JPEG may ask: each of its scans walks the
/// coefficients of the whole frame, and a file of a few megabytes can hold
/// a million scans. Scans times frame buffer bytes stay within this (32
/// passes over the largest frame allowed; ten over a 48-megapixel photo take
/// a fifth of it).
inline constexpr qint64 maxLogoScanWorkBytes = 32 * maxLogoDecoderBytes;

/// Why bytes give no logo.
struct LogoRefusal {
    enum class Reason {
        notAnImage,    ///< no image reader decodes them
        tooManyPixels, ///< the header states more than maxLogoImagePixels
        tooMuchMemory, ///< the decoder would hold more than maxLogoDecoderBytes
        tooManyScans,  ///< a progressive JPEG over maxLogoScanWorkBytes
    };
    Reason reason = Reason::notAnImage;
    QSize size;       ///< the size the image's header states; invalid when unknown
    qint64 scans = 0; ///< for tooManyScans: how many the file holds
    bool operator==(const LogoRefusal &) const = default;
};

/// Why `bytes` cannot be drawn as a logo; nothing when they decode within
/// the limits. The limits are judged from the header before anything is
/// decoded; bytes within them are decoded once, and the image is kept for
/// drawing them.
std::optional<LogoRefusal> logoRefusal(const QByteArray &bytes);

/// A size as "30,000 × 20,000" in the user's locale.
QString pixelSizeText(QSize size);

/// maxLogoImagePixels in whole megapixels, for messages.
int maxLogoMegapixels();

/// The memory libjpeg keeps for the whole frame while it decodes these JPEG
/// bytes: the coefficients of every block when the file is progressive or
/// its first scan leaves components out; 0 when it decodes row by row.
/// Nothing when libjpeg cannot read the header.
std::optional<qint64> jpegFrameBufferBytes(const QByteArray &bytes);

/// How many scans a JPEG file starts, counted by their markers (entropy-coded
/// data never holds one, so a count is never too low).
qint64 jpegScanCount(const QByteArray &bytes);

struct LogoImport {
    std::optional<QByteArray> bytes; ///< the file as read; absent on failure
    QString error;                   ///< localised reason when bytes is absent
    bool cancelled = false;          ///< stopped by its cancel flag; no error
    bool operator==(const LogoImport &) const = default;
};

/// Reads `path` whole by the rule every record follows (a regular file once
/// links are resolved; the size checked before reading, at most
/// maxLogoFileBytes) and keeps the bytes when they are a logo within the
/// limits. Fails with the system's message or a sentence saying what is
/// wrong. `cancel` is looked at between pieces of the file and before
/// decoding. Safe to run on any thread.
LogoImport readLogoFile(const QString &path, const std::atomic_bool *cancel = nullptr);

/// Reads logo files off the UI thread, one at a time, and reports on the UI
/// thread. A newer read or cancel() drops the running one at once: nothing
/// waits for it, so a file on a stalled mount holds up neither the window
/// nor quitting, and its result is never reported.
class LogoFileReader : public QObject {
    Q_OBJECT
public:
    using ReadFunction = std::function<LogoImport(const QString &path, const std::atomic_bool *cancel)>;

    explicit LogoFileReader(QObject *parent = nullptr);
    /// Drops a running read without waiting for it.
    ~LogoFileReader() override;

    /// Reads with `read` instead of readLogoFile (tests stand a stalled
    /// file system in with it).
    void setReadFunction(ReadFunction read);

    /// Starts reading `path`, dropping the running read.
    void start(const QString &path);
    /// Drops the running read; finished is not emitted for it.
    void cancel();
    bool isReading() const { return bool(m_current); }

signals:
    /// The outcome of the latest read started and not dropped.
    void finished(const velmora::LogoImport &result);

private:
    struct Run;
    void deliver(const std::shared_ptr<Run> &run, const LogoImport &result);

    ReadFunction m_read;
    std::shared_ptr<Run> m_current;
};

} // namespace velmora
