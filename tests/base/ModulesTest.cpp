/*
 * Tests moduleEntry, which loads a shared module by file name, checks its stamp against this
 * Velmora version and the entry's signature, and returns the entry function or null with the
 * reason written to the out-string. The test modules sit beside the test program, with one current
 * copy of the fallback module in the module folder. TestModuleEntry names the expected symbol and
 * signature, while UnlistedEntry names one that no stamp lists. For each refused module the test
 * also asks dlopen with RTLD_NOLOAD whether it is still loaded.
 */
#include "base/Modules.h"

#include "TestModuleEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace velmora;
using velmora::testing::TestModuleEntry;

namespace {

/// Where the loader looks first: beside the test program.
QString besideProgram(const char *fileName)
{
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(fileName);
}

bool isLoaded(const QString &path)
{
    // RTLD_NOLOAD returns a handle only if the module is already loaded, without loading it; the
    // reference taken is dropped right away.
    void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (module)
        ::dlclose(module);
    return module != nullptr;
}

/// An entry that the test modules' stamps do not list.
struct UnlistedEntry {
    using Function = int (*)();
    static constexpr char symbol[] = "velmoraTestModuleEntryTwo";
    static constexpr std::uint32_t signature = 1;
};

} // namespace

TEST(Modules, AModuleStampedForThisVersionAndSignatureIsCalled)
{
    QString why;
    // Only the file name is given; the loader finds the file beside the program.
    const auto entry = moduleEntry<TestModuleEntry>(QStringLiteral("velmora-test-current.so"), &why);
    ASSERT_NE(entry, nullptr) << why.toStdString();
    // This module's entry returns 1, unlike the fallback module's 2.
    EXPECT_EQ(entry(), 1);
}

TEST(Modules, StaleForeignAndUnstampedModulesAreRefusedUncalledAndUnloaded)
{
    // Every refused module's entry aborts the test program when called.
    const QString expected = QStringLiteral("expected a module of Velmora " VELMORA_VERSION
                                            " with velmoraTestModuleEntry signature 1");
    const struct {
        const char *fileName;
        QString problem;
    } cases[] = {
        {"velmora-test-stale.so", QStringLiteral("it is from Velmora 0.0.1")},
        {"velmora-test-unstamped.so", QStringLiteral("it has no stamp (velmoraModuleStamp)")},
        {"velmora-test-other-signature.so", QStringLiteral("its velmoraTestModuleEntry has signature 2")},
        {"velmora-test-foreign.so", QStringLiteral("its velmoraModuleStamp is not a Velmora module stamp")},
    };
    for (const auto &refused : cases) {
        SCOPED_TRACE(refused.fileName);
        const QString path = besideProgram(refused.fileName);
        ASSERT_TRUE(QFile::exists(path));
        QString why;
        EXPECT_EQ(moduleEntry<TestModuleEntry>(QString::fromLatin1(refused.fileName), &why), nullptr);
        // The reason is the full path, "is refused:", the specific problem, then the expectation
        // naming the version and the signature.
        EXPECT_EQ(why, path + QStringLiteral(" is refused: ") + refused.problem + QStringLiteral("; ") + expected);
        EXPECT_FALSE(isLoaded(path));
    }
}

TEST(Modules, AnEntryTheStampDoesNotListIsRefused)
{
    QString why;
    // The module accepted in the first test is refused when asked for an entry its stamp does not
    // list.
    EXPECT_EQ(moduleEntry<UnlistedEntry>(QStringLiteral("velmora-test-current.so"), &why), nullptr);
    EXPECT_TRUE(why.contains(QLatin1String("is refused: it has no entry velmoraTestModuleEntryTwo"))) << why.toStdString();
}

TEST(Modules, ARefusedCopyBesideTheProgramGivesWayToTheInstalledOne)
{
    // A stale copy beside the program, a current one in the module folder.
    QString why;
    const auto entry = moduleEntry<TestModuleEntry>(QStringLiteral("velmora-test-fallback.so"), &why);
    ASSERT_NE(entry, nullptr) << why.toStdString();
    // 2 shows the installed copy's entry was called, not the stale copy's.
    EXPECT_EQ(entry(), 2);
}

TEST(Modules, AMissingModuleIsReportedByTheSystem)
{
    QString why;
    EXPECT_EQ(moduleEntry<TestModuleEntry>(QStringLiteral("velmora-test-absent.so"), &why), nullptr);
    // The system loader's message names the missing file.
    EXPECT_TRUE(why.contains(QLatin1String("velmora-test-absent.so"))) << why.toStdString();
}
