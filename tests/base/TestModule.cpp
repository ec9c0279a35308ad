// A module for the loader's test, built in several variants: stamped as the
// loader expects (its entry answers VELMORA_TEST_ANSWER), or stale, foreign
// or unstamped, whose entry must never run: it aborts the test program.

#include "TestModuleEntry.h"
#include "base/ModuleStamp.h"

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int velmoraTestModuleEntry()
{
#ifdef VELMORA_TEST_ANSWER
    return VELMORA_TEST_ANSWER;
#else
    std::abort();
#endif
}

#if defined(VELMORA_TEST_FOREIGN)
// Another library's object that happens to carry the name.
extern "C" __attribute__((visibility("default"))) const char velmoraModuleStamp[64] = "some other program's build information";
#elif defined(VELMORA_TEST_SIGNATURE)
namespace {
struct OtherSignature : velmora::testing::TestModuleEntry {
    static constexpr std::uint32_t signature = VELMORA_TEST_SIGNATURE;
};
} // namespace
VELMORA_MODULE_STAMP(OtherSignature, velmoraTestModuleEntry)
#elif !defined(VELMORA_TEST_NO_STAMP)
VELMORA_MODULE_STAMP(velmora::testing::TestModuleEntry, velmoraTestModuleEntry)
#endif
