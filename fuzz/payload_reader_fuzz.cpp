// Any bytes as a payload JSON object: reading never crashes, and a payload
// that reads writes back to JSON that reads as the same payload, with the
// same scanner text.

#include "FuzzSupport.h"

#include "content/PayloadEncoding.h"
#include "content/PayloadSummary.h"
#include "content/PayloadJson.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    velmora::fuzz::ensureApplication();
    const QJsonDocument document = QJsonDocument::fromJson(velmora::fuzz::bytesOf(data, size));
    if (!document.isObject())
        return 0;
    const auto payload = velmora::payloadFromJson(document.object());
    if (!payload)
        return 0;
    const QString text = velmora::encodedText(*payload);
    (void)velmora::summary(*payload);
    const auto again = velmora::payloadFromJson(velmora::payloadToJson(*payload));
    VELMORA_FUZZ_CHECK(again && *again == *payload);
    VELMORA_FUZZ_CHECK(velmora::encodedText(*again) == text);
    return 0;
}
