#include "base/Modules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <iterator>
#include <optional>
#include <span>

namespace velmora {

namespace {

// This file's messages, in the "Modules" translation context.
struct ModulesText {
    Q_DECLARE_TR_FUNCTIONS(Modules)
};

/// The text of a fixed-size field, which a foreign stamp need not end.
QString fieldText(const char *field, std::size_t size)
{
    return QString::fromLatin1(field, qsizetype(::strnlen(field, size)));
}

/// Why the stamp of the open `module` does not fit an entry `symbol` with
/// `signature` of this version; nothing when it does. Reads the stamp as
/// data, within the size the module gives it, and calls nothing.
std::optional<QString> stampProblem(void *module, const char *symbol, std::uint32_t signature)
{
    const void *address = ::dlsym(module, moduleStampSymbol);
    if (!address)
        return ModulesText::tr("it has no stamp (%1)").arg(QLatin1String(moduleStampSymbol));
    // The symbol's own size, so that a smaller object under that name is
    // never read past its end.
    Dl_info info;
    void *symbolEntry = nullptr;
    if (::dladdr1(address, &info, &symbolEntry, RTLD_DL_SYMENT) == 0 || !symbolEntry)
        return ModulesText::tr("its stamp cannot be read");
    const auto *entry = static_cast<const ElfW(Sym) *>(symbolEntry);
    const std::size_t size = entry->st_size;
    ModuleStamp stamp;
    constexpr std::size_t head = sizeof stamp.magic + sizeof stamp.layout;
    if (ELF64_ST_TYPE(entry->st_info) != STT_OBJECT || size < head
        || std::memcmp(address, moduleStampMagic, sizeof stamp.magic) != 0)
        return ModulesText::tr("its %1 is not a Velmora module stamp").arg(QLatin1String(moduleStampSymbol));
    std::memcpy(&stamp, address, std::min(size, sizeof stamp));
    if (stamp.layout != moduleStampLayout || size != sizeof stamp)
        return ModulesText::tr("its stamp has layout %1, not %2").arg(stamp.layout).arg(moduleStampLayout);
    const QString version = fieldText(stamp.version, sizeof stamp.version);
    if (version != QLatin1String(VELMORA_VERSION))
        return ModulesText::tr("it is from Velmora %1").arg(version);
    const auto entries = std::span(stamp.entries).first(std::min<std::size_t>(stamp.entryCount, std::size(stamp.entries)));
    const auto named = std::find_if(entries.begin(), entries.end(), [symbol](const ModuleEntryStamp &entry) {
        return fieldText(entry.symbol, sizeof entry.symbol) == QLatin1String(symbol);
    });
    if (named == entries.end())
        return ModulesText::tr("it has no entry %1").arg(QLatin1String(symbol));
    if (named->signature != signature)
        return ModulesText::tr("its %1 has signature %2").arg(QLatin1String(symbol)).arg(named->signature);
    return std::nullopt;
}

} // namespace

void *moduleEntryAddress(const QString &fileName, const char *symbol, std::uint32_t signature, QString *why)
{
    // The program's own folder, also where no application object exists yet
    // (a benchmark, a fuzzer).
    const QString here = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path() + u'/';
    const QStringList candidates{here + fileName, here + QStringLiteral(VELMORA_MODULE_DIR "/") + fileName};
    QString reason;
    for (const QString &path : candidates) {
        // Lazily bound: of a module's calls into libraries that do not bind
        // at load time themselves, a run makes few, so most are never
        // looked up.
        void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            // The first reason, unless a later copy exists and fails.
            if (reason.isEmpty() || QFileInfo::exists(path))
                reason = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        // A copy left from another build or another version would be called
        // with arguments laid out differently: it is refused, and a later
        // copy may still serve.
        if (const std::optional<QString> problem = stampProblem(module, symbol, signature)) {
            ::dlclose(module);
            reason = ModulesText::tr("%1 is refused: %2; expected a module of Velmora %3 with %4 signature %5")
                         .arg(path, *problem, QLatin1String(VELMORA_VERSION), QLatin1String(symbol))
                         .arg(signature);
            continue;
        }
        if (void *entry = ::dlsym(module, symbol))
            return entry;
        reason = QString::fromLocal8Bit(::dlerror());
        ::dlclose(module);
    }
    if (why)
        *why = reason;
    return nullptr;
}

} // namespace velmora
