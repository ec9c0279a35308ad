#pragma once

// The entry point of the modules built for the loader's test.

#include <cstdint>

namespace velmora::testing {

struct TestModuleEntry {
    using Function = int (*)();
    static constexpr char symbol[] = "velmoraTestModuleEntry";
    static constexpr std::uint32_t signature = 1;
};

} // namespace velmora::testing
