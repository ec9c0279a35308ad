// velmora-cli samples, starters and library: the built-in records as files,
// and the app's own library of saved codes.
//
//   samples DIR                writes the nine sample codes into DIR
//   starters DIR               writes the six starter styles into DIR
//   library list               one line per saved code, newest first
//   library add-samples        adds the nine samples to the app's library

#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "cli/CliText.h"
#include "content/PayloadKind.h"
#include "library/SampleLibrary.h"
#include "library/CodeStore.h"
#include "library/ItemFiles.h"
#include "library/LibraryFolders.h"
#include "library/RecordFormat.h"
#include "library/StarterStyles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {

/// The one DIR argument, created when missing.
std::optional<CliFailure> takeFolder(const QStringList &arguments, QString *folder)
{
    // An empty first word counts as a missing DIR.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return CliFailure{CliExit::badUsage, CliText::tr("missing DIR, the folder to write into")};
    // Extra words after DIR are rejected before any folder is created.
    if (auto failure = unexpectedArguments(arguments.mid(1)))
        return failure;
    *folder = arguments.first();
    // A path that exists but is not a folder fails as cannotWrite; mkpath also succeeds when the
    // folder is already there.
    if (QFileInfo(*folder).exists() && !QFileInfo(*folder).isDir())
        return CliFailure{CliExit::cannotWrite, CliText::tr("%1 is not a folder").arg(*folder)};
    if (!QDir().mkpath(*folder))
        return CliFailure{CliExit::cannotWrite, CliText::tr("could not create the folder %1").arg(*folder)};
    return std::nullopt;
}

// Writes the records in order and stops at the first failure; files written before it stay. The
// path in the message is rebuilt from the record's id and file extension.
template <typename Record>
std::optional<CliFailure> writeAll(const QList<Record> &records, const QString &folder)
{
    for (const Record &record : records) {
        if (const auto error = writeItem(record, folder)) {
            const QString path = QDir(folder).filePath(itemFileName(record.id, Record::fileExtension));
            return CliFailure{CliExit::cannotWrite, CliText::tr("could not write %1: %2").arg(path, error->message)};
        }
    }
    return std::nullopt;
}

/// Where the app keeps its codes: the synchronised folder when there is one.
QString appCodesFolder()
{
    const QString folderName = QString::fromLatin1(SavedCode::folderName);
    // The synchronised folder when syncFolder finds one, else the local folder of the same name.
    return syncFolder(folderName).value_or(localFolder(folderName));
}

/// `text` on one line: tabs and line breaks become spaces.
QString oneLine(QString text)
{
    // Tabs too, since list output is tab-separated and a tab in a name would shift the columns.
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

std::optional<CliFailure> listLibrary()
{
    // Unreadable files are reported on standard error but the listing goes on; the exit status
    // still depends only on writing standard output.
    LoadedItems<SavedCode> loaded = loadItemsReporting<SavedCode>(appCodesFolder());
    // A file left out is named, so that nobody takes the list for all there is.
    for (const UnreadableFile &file : std::as_const(loaded.unreadable))
        printMessage(CliText::tr("could not read %1: %2").arg(file.path, file.reason));
    QList<SavedCode> &codes = loaded.items;
    // Newest first by updatedAt; stable, so codes with equal times keep their load order.
    std::stable_sort(codes.begin(), codes.end(),
                     [](const SavedCode &a, const SavedCode &b) { return a.updatedAt > b.updatedAt; });
    QByteArray out;
    for (const SavedCode &code : codes) {
        // Each line is id, kind's stored value and the one-line name, separated by tabs.
        out += (uuidText(code.id) + u'\t' + storedValue(code.payload.kind) + u'\t' + oneLine(code.name)).toUtf8();
        out += '\n';
    }
    return writeStandardOutput(out);
}

std::optional<CliFailure> addSamplesToLibrary()
{
    // CodeStore reports trouble through lastError rather than a return value; an empty text means
    // the samples were added.
    CodeStore store(appCodesFolder());
    store.addSamples();
    if (!store.lastError().isEmpty())
        return CliFailure{CliExit::cannotWrite, store.lastError()};
    return std::nullopt;
}

} // namespace

CliCommand samplesCommand()
{
    CliCommand command;
    command.name = QStringLiteral("samples");
    command.synopsis = QStringLiteral("DIR");
    command.description = CliText::tr("writes the nine sample codes as record files (DIR is created when missing)");
    command.run = [](const CliInvocation &invocation) -> std::optional<CliFailure> {
        QString folder;
        if (auto failure = takeFolder(invocation.arguments, &folder))
            return failure;
        // The samples are stamped with the current UTC time.
        return writeAll(makeSamples(QDateTime::currentDateTimeUtc()), folder);
    };
    return command;
}

CliCommand startersCommand()
{
    CliCommand command;
    command.name = QStringLiteral("starters");
    command.synopsis = QStringLiteral("DIR");
    command.description = CliText::tr("writes the six starter styles as record files");
    command.run = [](const CliInvocation &invocation) -> std::optional<CliFailure> {
        QString folder;
        if (auto failure = takeFolder(invocation.arguments, &folder))
            return failure;
        // Starter styles get the current UTC time as well and go through the same writer as
        // samples.
        return writeAll(makeStarterStyles(QDateTime::currentDateTimeUtc()), folder);
    };
    return command;
}

CliCommand libraryCommand()
{
    CliCommand command;
    command.name = QStringLiteral("library");
    command.synopsis = QStringLiteral("list|add-samples");
    command.description = CliText::tr("the app's library: list prints id, kind and name of each saved code, newest first, "
                                      "tab-separated; add-samples adds the nine samples to it");
    command.run = [](const CliInvocation &invocation) -> std::optional<CliFailure> {
        // The first word picks the action; any further word is rejected before the action is even
        // checked, so "library list x" is bad usage.
        if (invocation.arguments.isEmpty())
            return CliFailure{CliExit::badUsage, CliText::tr("library needs list or add-samples")};
        if (auto failure = unexpectedArguments(invocation.arguments.mid(1)))
            return failure;
        const QString action = invocation.arguments.first();
        // Exact, case-sensitive match; "List" falls through to the bad-usage message.
        if (action == QStringLiteral("list"))
            return listLibrary();
        if (action == QStringLiteral("add-samples"))
            return addSamplesToLibrary();
        return CliFailure{CliExit::badUsage,
                          CliText::tr("library takes list or add-samples, not \"%1\"").arg(action)};
    };
    return command;
}

} // namespace velmora
