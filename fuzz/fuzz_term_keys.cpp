// The terminal's bytes decoded into keys. The first byte chooses UTF-8 or a
// single-byte character set (bit 0) and the size of the pieces in which the
// rest arrives (bits 1-3); the keys must not depend on how the bytes were cut.
#include <deque>

#include "fuzz_support.h"
#include "screenlib/key_sequences.h"

namespace {

std::deque<screenlib::Key> decode(std::string_view bytes, std::size_t piece, bool singleByte) {
    screenlib::KeyDecoder decoder;
    if (singleByte) decoder = screenlib::KeyDecoder([](unsigned char c) -> char32_t { return c; });
    std::deque<screenlib::Key> keys;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        decoder.feed(bytes.substr(at, piece));
        decoder.take(keys);
    }
    decoder.flush();
    FUZZ_CHECK(!decoder.pending());
    decoder.take(keys);
    FUZZ_CHECK(!decoder.hasKeys());
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool singleByte = data[0] & 1;
    const std::size_t piece = 1 + ((data[0] >> 1) & 7);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const auto whole = decode(bytes, bytes.size() + 1, singleByte);
    for (const screenlib::Key& k : whole) {
        // A character, or character 0 and a scan code.
        FUZZ_CHECK(k.size() == 1 || (k.size() == 2 && k[0] == '\0'));
    }
    FUZZ_CHECK(whole.size() <= bytes.size());
    FUZZ_CHECK(decode(bytes, piece, singleByte) == whole);
    return 0;
}
