#pragma once

// The stamp a Velmora module exports beside its entry point. The loader
// (base/Modules.h) reads it before it takes the entry: a module of another
// Velmora version, one whose entry has another signature, or a library that
// merely has the module's file name is refused instead of being called with
// arguments it does not expect (std::function, QImage and QString cross the
// boundary, so a mismatch is a crash or worse, not an error).
//
// An entry point is described once, in the header both sides include:
//
//     struct ReadQRCodeEntry {
//         using Function = bool (*)(ScanReader, const QImage &, QByteArray *);
//         static constexpr char symbol[] = "velmoraReadQRCode";
//         static constexpr std::uint32_t signature = 1; // raise on any change
//     };
//
// and the module stamps itself next to the function:
//
//     VELMORA_MODULE_STAMP(velmora::ReadQRCodeEntry, velmoraReadQRCode)
//
// Plain data with fixed-size fields, so the loader reads it without calling
// anything in the module.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace velmora {

/// The name the stamp is exported under.
inline constexpr char moduleStampSymbol[] = "velmoraModuleStamp";

/// The first bytes of every stamp: tells a Velmora stamp from anything else
/// exported under that name.
inline constexpr char moduleStampMagic[16] = "velmora-module";

/// The layout of ModuleStamp below; raised when its fields change.
inline constexpr std::uint32_t moduleStampLayout = 1;

struct ModuleEntryStamp {
    char symbol[48] = {};
    std::uint32_t signature = 0;
};

struct ModuleStamp {
    char magic[16] = {};
    std::uint32_t layout = 0;
    /// The project version the module was built as, e.g. "0.1.0".
    char version[32] = {};
    std::uint32_t entryCount = 0;
    ModuleEntryStamp entries[4] = {};
};

namespace module_stamp_detail {

constexpr void copyText(char *to, std::size_t capacity, const char *from)
{
    std::size_t i = 0;
    for (; from[i] != '\0' && i + 1 < capacity; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

constexpr bool sameText(const char *a, const char *b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

template <typename Entry>
constexpr bool fits()
{
    std::size_t length = 0;
    while (Entry::symbol[length] != '\0')
        ++length;
    return length < sizeof(ModuleEntryStamp::symbol);
}

} // namespace module_stamp_detail

/// The stamp of a module built as `version` that provides `Entries`.
template <typename... Entries>
constexpr ModuleStamp moduleStamp(const char *version)
{
    static_assert(sizeof...(Entries) >= 1 && sizeof...(Entries) <= sizeof(ModuleStamp::entries) / sizeof(ModuleEntryStamp));
    static_assert((module_stamp_detail::fits<Entries>() && ...), "an entry's symbol is too long for the stamp");
    ModuleStamp stamp;
    module_stamp_detail::copyText(stamp.magic, sizeof stamp.magic, moduleStampMagic);
    stamp.layout = moduleStampLayout;
    module_stamp_detail::copyText(stamp.version, sizeof stamp.version, version);
    stamp.entryCount = sizeof...(Entries);
    std::uint32_t i = 0;
    ((module_stamp_detail::copyText(stamp.entries[i].symbol, sizeof stamp.entries[i].symbol, Entries::symbol),
      stamp.entries[i++].signature = Entries::signature),
     ...);
    return stamp;
}

} // namespace velmora

/// Exports the stamp of a module whose one entry point `function` (declared
/// extern "C" above) implements `Entry`; the compiler checks that its type
/// and name are the ones the loader will look for. VELMORA_VERSION is the
/// project version (the build defines it for every module).
#define VELMORA_MODULE_STAMP(Entry, function)                                                                   \
    static_assert(std::is_same_v<decltype(&function), Entry::Function>,                                         \
                  "the module's entry point does not have the type its loader calls");                          \
    static_assert(velmora::module_stamp_detail::sameText(Entry::symbol, #function),                             \
                  "the module's entry point is not exported under the name its loader looks up");               \
    static_assert(sizeof(VELMORA_VERSION) <= sizeof(velmora::ModuleStamp::version),                             \
                  "the version does not fit the stamp");                                                        \
    extern "C" __attribute__((visibility("default"))) constinit const velmora::ModuleStamp velmoraModuleStamp = \
        velmora::moduleStamp<Entry>(VELMORA_VERSION);
