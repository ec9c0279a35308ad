#pragma once

// Reading an update feed: an RSS document whose items each announce one
// release with a version and a download link.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace velmora {

struct ReleaseFeedItem {
    QString title;
    QString version;        ///< machine version, compared with compareVersions
    QString displayVersion; ///< what users are shown; the version when the feed has none
    QUrl downloadUrl;       ///< the enclosure's url, else the item's link
    bool operator==(const ReleaseFeedItem &) const = default;
};

/// The item with the highest version, or nothing when the text is not a feed
/// or holds no item with a version.
std::optional<ReleaseFeedItem> newestRelease(const QByteArray &feed);

/// Compares dotted versions ("1.10.2" > "1.9"), numerically part by part;
/// missing parts count as 0, a non-numeric tail compares as text.
/// Negative, zero or positive like strcmp.
int compareVersions(const QString &a, const QString &b);

} // namespace velmora
