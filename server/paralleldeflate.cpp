#include "paralleldeflate.h"

#include <algorithm>
#include <thread>
#include <vector>
#include <zlib.h>

namespace fv::appserver {

namespace {

constexpr qsizetype kPartBytes = qsizetype(1) << 20;
constexpr int kMostThreads = 8;

struct Part {
    const char *data = nullptr;
    qsizetype size = 0;
    bool last = false;
    QByteArray deflated;
    uLong adler = 1;
};

void compress(Part &part)
{
    z_stream stream{};
    // Raw deflate: the zlib header and checksum are written once, around the parts.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    part.deflated.resize(qsizetype(deflateBound(&stream, uLong(part.size))) + 16);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(part.data));
    stream.avail_in = uInt(part.size);
    stream.next_out = reinterpret_cast<Bytef *>(part.deflated.data());
    stream.avail_out = uInt(part.deflated.size());
    // A part that is not the last ends with an empty stored block, on a byte
    // boundary, so the next part's blocks can follow it as they are.
    deflate(&stream, part.last ? Z_FINISH : Z_SYNC_FLUSH);
    part.deflated.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    part.adler = adler32_z(1, reinterpret_cast<const Bytef *>(part.data), size_t(part.size));
}

} // namespace

QByteArray parallelDeflate(const QByteArray &plain)
{
    std::vector<Part> parts;
    for (qsizetype at = 0; at < plain.size() || parts.empty(); at += kPartBytes)
        parts.push_back({plain.constData() + at, std::min(kPartBytes, plain.size() - at), false, {}, 1});
    parts.back().last = true;

    const int threads = std::max(1, std::min<int>(kMostThreads, int(std::thread::hardware_concurrency())));
    std::vector<std::thread> workers;
    for (int t = 0; t < std::min<int>(threads, int(parts.size())); ++t)
        workers.emplace_back([&parts, t, threads] {
            for (size_t p = size_t(t); p < parts.size(); p += size_t(threads))
                compress(parts[p]);
        });
    for (std::thread &worker : workers)
        worker.join();

    qsizetype total = 2 + 4;
    for (const Part &part : parts)
        total += part.deflated.size();
    QByteArray out;
    out.reserve(total);
    out.append(char(0x78)).append(char(0x01)); // zlib header: 32 KiB window, fastest level
    uLong adler = 1;
    for (const Part &part : parts) {
        out.append(part.deflated);
        adler = adler32_combine(adler, part.adler, z_off_t(part.size));
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((adler >> shift) & 0xff));
    return out;
}

} // namespace fv::appserver
