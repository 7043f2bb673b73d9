// The archivers' deflate codecs in-process: streams joined from chunks, the inflater.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "dostools/common/codecs.h"

namespace {

using dostools::Inflater;

// Text, noise, long runs and a mix: each chunk's stream ends at another bit of
// its last byte, so that every kind of join is made many times over.
std::vector<std::pair<const char*, std::string>> samples() {
    // The fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937 gen(7);
    std::string text, noise, mixed;
    // The size is tested before each line is added, so the text ends on a whole line and may run a
    // little past 3 MiB.
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += " Subj: Re: topic " + std::to_string(gen() % 977) + " about number " + std::to_string(i) + "\r\n";
    for (std::size_t i = 0; i < (1u << 20); ++i) noise.push_back(static_cast<char>(gen()));
    // Text pieces of 9000 bytes start 4000 apart, so neighbours share 5000 bytes. The last, i =
    // 63, takes 4331 bytes of noise from 189000 on, well inside the 1 MiB.
    for (std::size_t i = 0; i < 64; ++i) mixed += text.substr(i * 4000, 9000) + noise.substr(i * 3000, 2000 + i * 37);
    return {{"text", text}, {"noise", noise}, {"zeros", std::string(2u << 20, '\0')}, {"mixed", mixed}};
}

std::string inflatedByZlib(const std::vector<unsigned char>& stream, std::size_t expected) {
    // The spare byte exposes a stream that yields too much: the result is then longer than
    // expected and the caller's comparison fails.
    std::string out(expected + 1, '\0');
    z_stream z{};
    // Negative window bits make zlib read raw deflate, without a header or checksum; 15 allows the
    // full 32 KiB window.
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = reinterpret_cast<unsigned char*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream's end";
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

TEST(Codecs, ChunkedDeflateIsOneStreamThatZlibAndTheInflaterRead) {
    for (const auto& [what, data] : samples()) {
        for (std::size_t chunk : {std::size_t{1000}, std::size_t{4096}, std::size_t{65536}, dostools::kDeflateChunk}) {
            SCOPED_TRACE(std::string(what) + ", chunks of " + std::to_string(chunk));
            std::vector<unsigned char> stream;
            ASSERT_TRUE(dostools::deflateWhole(data.data(), data.size(), stream, chunk));
            EXPECT_EQ(inflatedByZlib(stream, data.size()), data);

            // The inflater, fed in small pieces into a small buffer.
            Inflater inflater;
            std::string out;
            unsigned char buf[777];
            Inflater::Step step = Inflater::Step::NeedInput;
            for (std::size_t at = 0; at < stream.size() && step != Inflater::Step::End; at += 1500) {
                inflater.input(stream.data() + at, std::min<std::size_t>(1500, stream.size() - at));
                // One piece of input can fill the buffer many times: the 2 MiB of zeros take at
                // least 2700 steps of 777 bytes. Appending after each step also keeps bytes that
                // arrive together with NeedInput or End.
                do {
                    std::size_t produced = 0;
                    step = inflater.step(buf, sizeof buf, produced);
                    out.append(reinterpret_cast<char*>(buf), produced);
                } while (step == Inflater::Step::Output);
                ASSERT_NE(step, Inflater::Step::Bad);
            }
            EXPECT_EQ(step, Inflater::Step::End);
            EXPECT_EQ(out, data);
            EXPECT_EQ(inflater.crc(), dostools::memberCrc(0, data.data(), data.size()));
            // Without zlib's own sum, an error shared by memberCrc and the inflater would pass the
            // check above.
            EXPECT_EQ(dostools::memberCrc(0, data.data(), data.size()),
                      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        }
    }
}

}  // namespace
