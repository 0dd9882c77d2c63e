#include "paralleldeflate.h"
#include "wire/payload.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using fv::appserver::parallelDeflate;

// Whatever the number of parts (none, one, a part's exact size, one byte over,
// several with an odd tail), the stream reads back to the very bytes, checksum
// included, and through the payload text the client decodes.
TEST(ParallelDeflate, ReadsBackWhateverTheNumberOfParts)
{
    const qsizetype part = qsizetype(1) << 20;
    QRandomGenerator random(42);
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(1000), part, part + 1, 3 * part + 12345}) {
        QByteArray plain(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) // compressible, like a document, but not trivially so
            plain[i] = char(i % 97 < 60 ? 'A' + i % 26 : int(random.bounded(256)));
        const QByteArray stream = parallelDeflate(plain);
        const fv::Result<QByteArray> back = fv::wire::inflate(stream, qint64(1) << 30);
        ASSERT_TRUE(back) << size << ": " << back.error().toStdString();
        EXPECT_EQ(back.value(), plain) << size;
        const fv::Result<QByteArray> decoded = fv::wire::decodePayload(fv::wire::base64Lines(stream));
        ASSERT_TRUE(decoded) << size;
        EXPECT_EQ(decoded.value(), plain) << size;
    }
}

// A flipped byte of the data is caught by the checksum written after the parts.
TEST(ParallelDeflate, TheChecksumCoversEveryPart)
{
    QByteArray plain(2 * (qsizetype(1) << 20) + 7, 'x');
    QByteArray stream = parallelDeflate(plain);
    stream[stream.size() - 2] = char(stream[stream.size() - 2] ^ 0x10);
    EXPECT_FALSE(fv::wire::inflate(stream, qint64(1) << 30));
}
