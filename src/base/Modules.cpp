#include "base/Modules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace velmora {

void *moduleSymbol(const QString &fileName, const char *symbol, QString *why)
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
        if (void *entry = ::dlsym(module, symbol))
            return entry;
        reason = QString::fromLocal8Bit(::dlerror());
    }
    if (why)
        *why = reason;
    return nullptr;
}

} // namespace velmora
