#include "app/ReleaseFeed.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace velmora {

namespace {

// Splits "1.10.2b" into numeric parts and a remaining tail ("b").
struct VersionParts {
    QList<qlonglong> numbers;
    QString tail;
};

// Example: "1.10.2b" splits into "1", "10" and "2b", giving numbers 1, 10, 2 and tail "b".
// Surrounding whitespace is trimmed first.
VersionParts splitVersion(const QString &version)
{
    VersionParts parts;
    const QStringList pieces = version.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        qsizetype digits = 0;
        while (digits < piece.size() && piece[digits].isDigit())
            ++digits;
        // A piece with no leading digit ends the numbers; it and every later piece become the
        // tail, so "1.beta.2" gives numbers [1] and tail "beta.2".
        if (digits == 0) {
            parts.tail = pieces.mid(i).join(QLatin1Char('.'));
            break;
        }
        parts.numbers.append(piece.left(digits).toLongLong());
        // Text after the digits starts the tail, and any remaining pieces join it, so "2.0rc1.3"
        // gives numbers 2, 0 and tail "rc1.3".
        if (digits < piece.size()) {
            parts.tail = piece.mid(digits);
            if (i + 1 < pieces.size())
                parts.tail += QLatin1Char('.') + pieces.mid(i + 1).join(QLatin1Char('.'));
            break;
        }
    }
    return parts;
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const VersionParts left = splitVersion(a);
    const VersionParts right = splitVersion(b);
    const qsizetype count = std::max(left.numbers.size(), right.numbers.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qlonglong l = i < left.numbers.size() ? left.numbers[i] : 0;
        const qlonglong r = i < right.numbers.size() ? right.numbers[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    // A release without a tail is newer than a pre-release tail ("2.0" > "2.0beta").
    if (left.tail.isEmpty() != right.tail.isEmpty())
        return left.tail.isEmpty() ? 1 : -1;
    // Tails are compared as case-sensitive text, so "rc10" sorts before "rc2".
    return QString::compare(left.tail, right.tail);
}

std::optional<ReleaseFeedItem> newestRelease(const QByteArray &feed)
{
    // Parses an RSS update feed and picks the item with the highest version. splitVersion breaks a
    // version into leading numeric parts and a text tail, and compareVersions ranks two versions
    // from those parts. newestRelease walks the XML with a stream reader, filling one item between
    // its start and end tags from enclosure attributes or child elements. At each item's end it
    // keeps the item if its version beats the best so far. A parse error anywhere discards the
    // result.
    QXmlStreamReader xml(feed);
    std::optional<ReleaseFeedItem> newest;
    std::optional<ReleaseFeedItem> current;
    QUrl link;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == u"item") {
                // Elements outside an item are ignored because current is empty there; a new item
                // also forgets the previous item's link.
                current = ReleaseFeedItem{};
                link.clear();
            } else if (current && name == u"enclosure") {
                const QXmlStreamAttributes attributes = xml.attributes();
                for (const QXmlStreamAttribute &attribute : attributes) {
                    // A url attribute always wins, but a version attribute only fills an empty
                    // version; a later version element overwrites it.
                    if (attribute.name() == u"url")
                        current->downloadUrl = QUrl(attribute.value().toString());
                    else if (attribute.name() == u"version" && current->version.isEmpty())
                        current->version = attribute.value().toString().trimmed();
                    else if (attribute.name() == u"shortVersionString")
                        current->displayVersion = attribute.value().toString().trimmed();
                }
            } else if (current && name == u"version") {
                current->version = xml.readElementText().trimmed();
            } else if (current && name == u"shortVersionString") {
                current->displayVersion = xml.readElementText().trimmed();
            } else if (current && name == u"title") {
                current->title = xml.readElementText().trimmed();
            } else if (current && name == u"link") {
                link = QUrl(xml.readElementText().trimmed());
            }
        } else if (xml.isEndElement() && xml.name() == u"item" && current) {
            if (current->downloadUrl.isEmpty())
                current->downloadUrl = link;
            if (current->displayVersion.isEmpty())
                current->displayVersion = current->version;
            // Items without a version are skipped. The comparison is strictly greater, so on equal
            // versions the earlier item stays.
            if (!current->version.isEmpty()
                && (!newest || compareVersions(current->version, newest->version) > 0))
                newest = current;
            current.reset();
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return newest;
}

} // namespace velmora
