// Any bytes as a batch table: reading never crashes and always moves on;
// every record that reads writes back (as the report writes its lines) to a
// line that reads as the same fields; and every cell as a file name is a
// plain, visible name within the file-name limit that stays as it is when
// made safe again.

#include "FuzzSupport.h"

#include "batch/BatchRun.h"
#include "batch/CsvReader.h"

#include <QBuffer>
#include <QStringDecoder>

namespace {

std::optional<velmora::CsvRecord> readOne(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    velmora::CsvReader reader(&buffer);
    return reader.next();
}

void checkFileName(const QString &cell)
{
    const QString name = velmora::safeFileName(cell);
    const QByteArray bytes = name.toUtf8();
    VELMORA_FUZZ_CHECK(bytes.size() <= velmora::maxFileNameBytes);
    // No lone surrogate: the bytes read back as the same name.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    VELMORA_FUZZ_CHECK(QString(decoder(bytes)) == name && !decoder.hasError());
    VELMORA_FUZZ_CHECK(!name.startsWith(u'.') && !name.startsWith(u' '));
    VELMORA_FUZZ_CHECK(!bytes.contains('/') && !bytes.contains('\0'));
    VELMORA_FUZZ_CHECK(velmora::safeFileName(name) == name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    velmora::fuzz::ensureApplication();
    QByteArray table = velmora::fuzz::bytesOf(data, size);
    QBuffer buffer(&table);
    buffer.open(QIODevice::ReadOnly);
    velmora::CsvReader reader(&buffer);
    qint64 line = 0;
    while (const std::optional<velmora::CsvRecord> record = reader.next()) {
        VELMORA_FUZZ_CHECK(record->line > line);
        line = record->line;
        if (!record->problem.isEmpty()) {
            VELMORA_FUZZ_CHECK(record->fields.isEmpty());
            continue;
        }
        VELMORA_FUZZ_CHECK(!record->fields.isEmpty());
        const std::optional<velmora::CsvRecord> again = readOne(velmora::csvLine(record->fields));
        VELMORA_FUZZ_CHECK(again && again->problem.isEmpty() && again->fields == record->fields);
        for (const QString &cell : record->fields)
            checkFileName(cell);
    }
    return 0;
}
