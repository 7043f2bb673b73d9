// The thread rule and the hits of a query's words over stored bytes: the
// first line is a query, the rest 164-byte header records (any bytes) to link
// into threads and lines of a message to look for the query's words in.
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hdrbase/query.h"
#include "hdrbase/threads.h"
#include "hdrbase/snippets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [queryText, restText] = fuzzsupport::firstLine(data, size);
    const std::string query(queryText), rest(restText);

    // Every record once, in trees: a thread starts at depth 0, and a reply
    // stands at most one step below the line before it.
    std::vector<std::string> records;
    for (std::size_t at = 0; at + 164 <= rest.size() && records.size() < 200; at += 164)
        records.push_back(rest.substr(at, 164));
    const auto lines = hdrbase::threads(records);
    std::map<std::string, int> want, got;
    for (const auto& r : records) want[r] = 1;
    int previous = -1;
    for (const auto& l : lines) {
        ++got[l.record];
        FUZZ_CHECK(l.depth >= 0 && l.depth <= previous + 1);
        previous = l.depth;
    }
    FUZZ_CHECK(lines.empty() || lines.front().depth == 0);
    FUZZ_CHECK(got == want);
    for (const auto& r : records) {
        const std::string subject = hdrbase::threadSubject(r.substr(108, 25));
        FUZZ_CHECK(hdrbase::threadSubject(subject) == subject);
    }

    // The hits, found as the index finds them: inside their line, in order, apart.
    std::vector<hdrbase::TextTerm> terms;
    try {
        terms = hdrbase::translate(query).hitTerms;
    } catch (const hdrbase::QueryError&) {
        return 0;
    }
    std::vector<std::string> text;
    for (std::size_t at = 0; at < rest.size() && text.size() < 500;) {
        const std::size_t next = rest.find('\n', at);
        text.push_back(rest.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? rest.size() : next + 1;
    }
    std::size_t line = 0, after = 0;
    for (const auto& h : hdrbase::textHits(text, terms)) {
        FUZZ_CHECK(h.line < text.size() && h.line >= line);
        if (h.line > line) after = 0;
        FUZZ_CHECK(h.begin >= after && h.begin < h.end && h.end <= text[h.line].size());
        line = h.line;
        after = h.end;
    }
    return 0;
}
