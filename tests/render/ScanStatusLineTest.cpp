// The scan status line under the preview: it reports the real readers'
// verdict, runs after a pause without blocking the event loop, and a newer
// edit supersedes a check still running.

#include "content/SampleLibrary.h"
#include "render/ScanStatusLine.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QString statusLink = QStringLiteral("https://velmora.example/status");

bool waitForResult(QSignalSpy &spy, int count)
{
    return QTest::qWaitFor([&] { return spy.count() >= count; }, 30'000);
}

} // namespace

TEST(ScanStatusLineWidget, SaysHowManyReadersReadTheCode)
{
    ScanStatusLine line;
    line.setPause(0);
    QSignalSpy finished(&line, &ScanStatusLine::resultChanged);
    EXPECT_FALSE(line.isVisibleTo(nullptr) && !line.text().isEmpty());

    QRStyle style;
    style.eyeShape = EyeShape::circle;
    line.setCode(statusLink, style, 512);
    ASSERT_TRUE(waitForResult(finished, 1));
    EXPECT_EQ(line.text(), QStringLiteral("Scans in 2 of 2 readers"));
    EXPECT_EQ(line.symbolName(), QStringLiteral("checkmark"));
    EXPECT_FALSE(line.accessibleName().isEmpty());

    // A logo far too large for the correction: the line names the readers and sizes.
    QRStyle covered = style;
    covered.correction = Correction::low;
    covered.logoData = sampleLogoData();
    covered.logoScale = 0.4;
    line.setCode(statusLink, covered, 512);
    ASSERT_TRUE(waitForResult(finished, 2));
    EXPECT_TRUE(line.text().startsWith(QStringLiteral("Scans in 0 of 2 readers: zxing-cpp: does not read at 512 px")))
        << line.text().toStdString();
    EXPECT_TRUE(line.text().contains(QStringLiteral("ZBar: does not read")));
    EXPECT_EQ(line.symbolName(), QStringLiteral("exclamationmark.triangle"));

    // Nothing to encode clears the line at once.
    line.setCode(QString(), style, 512);
    EXPECT_TRUE(line.text().isEmpty());
    EXPECT_FALSE(line.result());
}

TEST(ScanStatusLineWidget, NewerEditsSupersedeOlderChecks)
{
    ScanStatusLine line;
    line.setPause(0);
    QSignalSpy finished(&line, &ScanStatusLine::resultChanged);
    QRStyle covered;
    covered.correction = Correction::low;
    covered.logoData = sampleLogoData();
    covered.logoScale = 0.4;

    // Three edits in a row, each after the previous check has started: only
    // the last one's result may ever be shown.
    line.setCode(statusLink, covered, 1024);
    QTRY_COMPARE_WITH_TIMEOUT(line.checksStarted(), 1, 10'000);
    line.setCode(statusLink + QStringLiteral("/2"), covered, 1024);
    QTRY_COMPARE_WITH_TIMEOUT(line.checksStarted(), 2, 10'000);
    line.setCode(statusLink + QStringLiteral("/3"), QRStyle(), 256);
    ASSERT_TRUE(waitForResult(finished, 1));
    // Let every superseded check finish and deliver; none of them may show.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(line.text(), QStringLiteral("Scans in 2 of 2 readers"));
    EXPECT_EQ(line.result()->exportPixels, 256);

    // Edits within the pause start no check at all.
    line.setPause(60'000);
    const int started = line.checksStarted();
    line.setCode(statusLink + QStringLiteral("/4"), QRStyle(), 256);
    line.setCode(statusLink + QStringLiteral("/5"), QRStyle(), 256);
    QCoreApplication::processEvents();
    EXPECT_EQ(line.checksStarted(), started);
}
