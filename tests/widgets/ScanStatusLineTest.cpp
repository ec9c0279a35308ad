// The scan status line under the preview: it reports the real readers'
// verdict in plain words, says "Checking…" from a change until its check is
// done, runs after a pause without blocking the event loop, a newer edit
// supersedes a check still running, and screen readers hear each verdict.

#include "library/SampleLibrary.h"
#include "widgets/ScanStatusLine.h"

#include <QAccessible>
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

TEST(ScanStatusLineWidget, SaysInPlainWordsWhetherTheCodeScans)
{
    ScanStatusLine line;
    line.setPause(0);
    QSignalSpy finished(&line, &ScanStatusLine::resultChanged);
    EXPECT_FALSE(line.isVisibleTo(nullptr) && !line.text().isEmpty());

    QRStyle style;
    style.eyeShape = EyeShape::circle;
    line.setCode(statusLink, style, 512);
    ASSERT_TRUE(waitForResult(finished, 1));
    EXPECT_EQ(line.text(), QStringLiteral("Scans well"));
    EXPECT_EQ(line.symbolName(), QStringLiteral("checkmark"));
    // The readers' details are in the tooltip, and screen readers get both.
    EXPECT_TRUE(line.details().startsWith(QStringLiteral("zxing-cpp: reads at 512 px"))) << line.details().toStdString();
    EXPECT_EQ(line.toolTip(), line.details());
    EXPECT_EQ(line.accessibleName(), QStringLiteral("Scans well"));
    EXPECT_EQ(line.accessibleDescription(), line.details());
    EXPECT_EQ(line.focusPolicy(), Qt::NoFocus);

    // A logo far too large for the correction: the cause and its fix.
    QRStyle covered = style;
    covered.correction = Correction::low;
    covered.logoData = sampleLogoData();
    covered.logoScale = 0.4;
    line.setCode(statusLink, covered, 512);
    ASSERT_TRUE(waitForResult(finished, 2));
    EXPECT_TRUE(line.text().startsWith(QStringLiteral("May not scan: the logo hides too much — ")))
        << line.text().toStdString();
    EXPECT_TRUE(line.details().contains(QStringLiteral("zxing-cpp: does not read at 512 px")));
    EXPECT_TRUE(line.details().contains(QStringLiteral("ZBar: does not read")));
    EXPECT_EQ(line.symbolName(), QStringLiteral("exclamationmark.triangle"));

    // Pale ink: the contrast is named, with what to do.
    QRStyle pale = style;
    pale.foreground = {0.88, 0.88, 0.88, 1};
    line.setCode(statusLink, pale, 512);
    ASSERT_TRUE(waitForResult(finished, 3));
    EXPECT_EQ(line.text(), QStringLiteral("May not scan: contrast too low — darken the ink"));

    // Nothing to encode clears the line at once.
    line.setCode(QString(), style, 512);
    EXPECT_TRUE(line.text().isEmpty());
    EXPECT_FALSE(line.result());
}

TEST(ScanStatusLineWidget, SaysCheckingUntilTheNewCodesCheckIsDone)
{
    ScanStatusLine line;
    line.setPause(0);
    QSignalSpy finished(&line, &ScanStatusLine::resultChanged);
    line.setCode(statusLink, QRStyle(), 256);
    ASSERT_TRUE(waitForResult(finished, 1));
    ASSERT_EQ(line.text(), QStringLiteral("Scans well"));

    // A changed code never shows the old verdict, not even during the pause.
    line.setPause(60'000);
    line.setCode(statusLink + QStringLiteral("/2"), QRStyle(), 256);
    EXPECT_EQ(line.text(), QStringLiteral("Checking…"));
    EXPECT_TRUE(line.isChecking());
    EXPECT_FALSE(line.result());
    EXPECT_TRUE(line.symbolName().isEmpty());
    EXPECT_EQ(line.accessibleName(), QStringLiteral("Checking…"));
}

// Assistive technology hears of every new verdict through a name change of
// the line, which it exposes as a status bar.
namespace {

std::vector<QString> announcedNames;
QObject *watchedLine = nullptr;

void recordAnnouncement(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged && event->object() == watchedLine)
        announcedNames.push_back(event->accessibleInterface()->text(QAccessible::Name));
}

} // namespace

TEST(ScanStatusLineWidget, ScreenReadersHearEachVerdict)
{
    ScanStatusLine line;
    watchedLine = &line;
    announcedNames.clear();
    QAccessible::installUpdateHandler(recordAnnouncement);
    QAccessible::setActive(true);
    line.setPause(0);
    QSignalSpy finished(&line, &ScanStatusLine::resultChanged);
    line.setCode(statusLink, QRStyle(), 256);
    ASSERT_TRUE(waitForResult(finished, 1));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&line);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::StatusBar);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Scans well"));
    EXPECT_FALSE(accessible->state().focusable);
    QAccessible::installUpdateHandler(nullptr);
    watchedLine = nullptr;
    // Events flow only while a platform accessibility bridge is active,
    // which the offscreen platform of the test run may not have.
    if (QAccessible::isActive()) {
        EXPECT_EQ(announcedNames, (std::vector<QString>{QStringLiteral("Checking…"), QStringLiteral("Scans well")}));
    }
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
    EXPECT_EQ(line.text(), QStringLiteral("Scans well"));
    EXPECT_EQ(line.result()->exportPixels, 256);

    // Edits within the pause start no check at all.
    line.setPause(60'000);
    const int started = line.checksStarted();
    line.setCode(statusLink + QStringLiteral("/4"), QRStyle(), 256);
    line.setCode(statusLink + QStringLiteral("/5"), QRStyle(), 256);
    QCoreApplication::processEvents();
    EXPECT_EQ(line.checksStarted(), started);
}
