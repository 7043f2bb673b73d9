// The thread rule and the hits of a query's words over stored bytes: the
// first line is a query, the rest 164-byte header records (any bytes) to link
// into threads and lines of a message to look for the query's words in.
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hdrbase/query.h"
#include "hdrbase/threads.h"
#include "postview/hits.h"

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

    // The hits: inside the line, in order, apart.
    std::vector<hdrbase::TextTerm> terms;
    try {
        terms = hdrbase::textTerms(query);
    } catch (const hdrbase::QueryError&) {
        return 0;
    }
    const postview::HitFinder hits(terms);
    for (std::size_t at = 0; at < rest.size();) {
        const std::size_t next = rest.find('\n', at);
        const std::string line = rest.substr(at, next == std::string::npos ? std::string::npos : next - at);
        std::size_t after = 0;
        for (const auto& h : hits.inLine(line)) {
            FUZZ_CHECK(h.length > 0 && h.start >= after && h.start + h.length <= line.size());
            after = h.start + h.length;
        }
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return 0;
}
