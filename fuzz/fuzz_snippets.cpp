// Snippets and JSON Lines over stored bytes: the first line is a query, the
// rest a message's lines (any bytes) to find the query's first hit in and
// 164-byte header records to write as JSON.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hdrbase/json_lines.h"
#include "hdrbase/query.h"
#include "hdrbase/snippets.h"
#include "screenlib/host/utf8.h"

namespace {

std::size_t cells(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    const std::string query = input.substr(0, end);
    const std::string rest = end == std::string::npos ? std::string() : input.substr(end + 1);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < rest.size() && lines.size() < 500;) {
        const std::size_t next = rest.find('\n', at);
        lines.push_back(rest.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? rest.size() : next + 1;
    }

    // A record's JSON is one line of valid JSON, whatever its bytes.
    for (std::size_t at = 0; at + 164 <= rest.size() && at < 164 * 20; at += 164) {
        const std::string line = hdrbase::jsonLine(rest.substr(at, 164));
        FUZZ_CHECK(line.find('\n') == std::string::npos);
        FUZZ_CHECK(nlohmann::json::accept(line));
    }

    hdrbase::Condition c;
    try {
        c = hdrbase::translate(query);
    } catch (const hdrbase::QueryError&) {
        return 0;
    }
    const auto s = hdrbase::findSnippet(lines, c.hitTerms);
    if (!s) return 0;
    // The snippet is one of the lines; its hits inside it, in order, apart.
    FUZZ_CHECK(s->line >= 1 && s->line <= lines.size());
    FUZZ_CHECK(s->text == lines[s->line - 1]);
    FUZZ_CHECK(!s->hits.empty());
    std::size_t after = 0;
    for (const auto& [begin, finish] : s->hits) {
        FUZZ_CHECK(begin >= after && begin < finish && finish <= s->text.size());
        after = finish;
    }
    // Shown: UTF-8 in at most the width asked; in bold the same with the marks around the hits.
    for (std::size_t width : {0, 1, 2, 3, 20, 80}) {
        const std::string plain = hdrbase::snippetLine(*s, width, false);
        FUZZ_CHECK(screenlib::utf8::isValid(plain));
        FUZZ_CHECK(width == 0 || cells(plain) <= width);
        std::string bold = hdrbase::snippetLine(*s, width, true);
        for (const std::string_view mark : {"\x1b[1m", "\x1b[22m"})
            for (std::size_t at; (at = bold.find(mark)) != std::string::npos;) bold.erase(at, mark.size());
        FUZZ_CHECK(bold == plain);
    }
    const std::optional<hdrbase::Snippet> snippet = s;
    FUZZ_CHECK(nlohmann::json::accept(hdrbase::jsonLine(std::string(164, ' '), nullptr, &snippet)));
    return 0;
}
