// Any bytes as a record file, read as a saved code and as a saved style:
// reading never crashes, and a record that reads is written and read back
// unchanged, its file bytes the same the second time.

#include "FuzzSupport.h"

#include "library/ItemFiles.h"
#include "library/SavedCode.h"
#include "library/SavedStyle.h"

namespace {

template <typename Item>
void roundTrip(const QByteArray &bytes)
{
    const auto item = velmora::decodeItem<Item>(bytes);
    if (!item)
        return;
    const auto written = velmora::encodeItem(*item);
    if (!written)
        return; // a number the file format cannot hold; refused before any disk
    const auto back = velmora::decodeItem<Item>(*written);
    VELMORA_FUZZ_CHECK(back && *back == *item);
    VELMORA_FUZZ_CHECK(velmora::encodeItem(*back) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    velmora::fuzz::ensureApplication();
    const QByteArray bytes = velmora::fuzz::bytesOf(data, size);
    roundTrip<velmora::SavedCode>(bytes);
    roundTrip<velmora::SavedStyle>(bytes);
    return 0;
}
