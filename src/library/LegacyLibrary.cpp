#include "library/LegacyLibrary.h"

#include "library/ItemFiles.h"
#include "library/SavedCode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <new>

namespace velmora {

void migrateLegacyLibrary(const QString &codesFolder)
try {
    const QString legacyPath = QFileInfo(QDir(codesFolder).absolutePath()).dir().filePath(QStringLiteral("library.json"));
    const auto bytes = readRecordFile(legacyPath);
    if (!bytes)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;

    // Decode everything first: one bad entry leaves the whole file for later.
    QList<SavedCode> codes;
    for (const QJsonValue &entry : document.array()) {
        auto code = SavedCode::fromJson(entry);
        if (!code)
            return;
        codes.append(std::move(*code));
    }

    bool everyCodeIsInPlace = true;
    for (const SavedCode &code : codes) {
        const QString path = QDir(codesFolder).filePath(itemFileName(code.id, SavedCode::fileExtension));
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            // Never replace a file that cannot be compared, nor a newer one.
            // A file that cannot be read does not hold this code for the
            // library either, so the legacy file must stay until it does.
            const auto existing = readItem<SavedCode>(code.id, codesFolder);
            if (!existing) {
                everyCodeIsInPlace = false;
                continue;
            }
            if (existing->updatedAt >= code.updatedAt)
                continue;
        }
        if (writeItem(code, codesFolder))
            everyCodeIsInPlace = false;
    }
    // Renamed away, the legacy file is never read again: a code that found no
    // place in the folder would be lost from the library, so the file stays
    // for the next start instead. The rename replaces the copy an earlier
    // import left (QFile::rename would refuse it), or the legacy file would be
    // imported at every start and bring back codes deleted since.
    if (everyCodeIsInPlace)
        std::rename(QFile::encodeName(legacyPath).constData(),
                    QFile::encodeName(legacyPath + QStringLiteral(".migrated")).constData());
} catch (const std::bad_alloc &) {
    // Left in place for a start with more memory to spare.
}

} // namespace velmora
