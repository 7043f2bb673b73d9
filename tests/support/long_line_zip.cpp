// long_line_zip ZIPFILE MEMBER BYTE MIB [MEMBER BYTE MIB]...: writes a ZIP
// archive whose members each hold MIB mebibytes of one byte (a number, 0 for
// character 0) and no line end, deflated, in a few milliseconds whatever the
// size: one mebibyte is deflated with a full flush, after which the deflater
// starts afresh, so the same compressed bytes stand for every further
// mebibyte; the CRC-32 of the whole is combined from that of one.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/zip_bytes.h"

namespace {

constexpr std::size_t kChunk = 1024 * 1024;

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "long_line_zip: %s\n", why.c_str());
    std::exit(1);
}

std::vector<unsigned char> deflateStep(z_stream& z, const std::vector<unsigned char>& in, int flush) {
    std::vector<unsigned char> out(deflateBound(&z, in.size()) + 64);
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, flush);
    if ((rc != Z_OK && rc != Z_STREAM_END) || z.avail_in != 0 || z.avail_out == 0) die("deflate failed");
    out.resize(out.size() - z.avail_out);
    return out;
}

using testsupport::put16;
using testsupport::put32;

struct Member {
    std::string name;
    std::uint32_t crc = 0, packed = 0, size = 0, offset = 0;
};

// The fields that the local and the central header share, from the version needed on.
std::string common(const Member& m) {
    std::string s;
    put16(s, 20);      // version needed
    put16(s, 0);       // flags
    put16(s, 8);       // deflated
    put16(s, 0);       // time 00:00
    put16(s, 0x1559);  // date 1990-10-25
    put32(s, m.crc);
    put32(s, m.packed);
    put32(s, m.size);
    put16(s, static_cast<unsigned>(m.name.size()));
    put16(s, 0);  // extra field
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) die("usage: long_line_zip ZIPFILE MEMBER BYTE MIB [MEMBER BYTE MIB]...");
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) die(std::string("cannot write ") + argv[1]);
    std::vector<Member> members;
    std::uint32_t at = 0;
    for (int i = 2; i < argc; i += 3) {
        Member m;
        m.name = argv[i];
        const std::vector<unsigned char> chunk(kChunk, static_cast<unsigned char>(std::atoi(argv[i + 1])));
        const long mib = std::atol(argv[i + 2]);
        if (mib < 1 || mib > 4095) die("MIB must be from 1 to 4095");
        z_stream z{};
        if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) die("deflateInit2 failed");
        const auto first = deflateStep(z, chunk, Z_FULL_FLUSH);
        const auto again = deflateStep(z, chunk, Z_FULL_FLUSH);
        if (deflateStep(z, chunk, Z_FULL_FLUSH) != again) die("the deflater does not repeat itself");
        const auto last = deflateStep(z, {}, Z_FINISH);
        deflateEnd(&z);
        const uLong one = crc32(0, chunk.data(), static_cast<uInt>(chunk.size()));
        uLong crc = one;
        for (long k = 1; k < mib; ++k) crc = crc32_combine(crc, one, static_cast<z_off_t>(kChunk));
        m.crc = static_cast<std::uint32_t>(crc);
        m.size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(mib) * kChunk);
        m.packed = static_cast<std::uint32_t>(first.size() + (mib - 1) * again.size() + last.size());
        m.offset = at;
        std::string local;
        put32(local, 0x04034b50);
        local += common(m) + m.name;
        std::fwrite(local.data(), 1, local.size(), out);
        std::fwrite(first.data(), 1, first.size(), out);
        for (long k = 1; k < mib; ++k) std::fwrite(again.data(), 1, again.size(), out);
        std::fwrite(last.data(), 1, last.size(), out);
        at += static_cast<std::uint32_t>(local.size()) + m.packed;
        members.push_back(m);
    }
    std::string dir;
    for (const Member& m : members) {
        put32(dir, 0x02014b50);
        put16(dir, 20);  // made by
        dir += common(m);
        put16(dir, 0);  // comment
        put16(dir, 0);  // disk
        put16(dir, 0);  // internal attributes
        put32(dir, 0);  // external attributes
        put32(dir, m.offset);
        dir += m.name;
    }
    dir += testsupport::zipEndRecord(members.size(), dir.size(), at);
    std::fwrite(dir.data(), 1, dir.size(), out);
    if (std::fclose(out) != 0) die(std::string("cannot write ") + argv[1]);
    return 0;
}
