/*
 * Looks for the system locale's catalogue in share/velmora/translations beside the executable and
 * installs it on success; when loading fails the translator is deleted instead.
 */
#include "base/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace velmora {

void installTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../share/velmora/translations"));
    if (translator->load(QLocale(), QStringLiteral("velmora"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace velmora
