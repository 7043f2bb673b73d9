// The query language of hdrbase: any bytes as a query. A query that is refused
// says why; one that is accepted becomes SQL and a full-text expression that
// the database takes, so counting and finding its matches in a small database
// of both reader layouts never fails, and both agree. The SQL is made of the
// translation's own words alone, so that nothing of the query reaches it but
// as a bound value.
#include <SQLiteCpp/Exception.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "hdrbase/database.h"
#include "hdrbase/fields.h"
#include "hdrbase/index_threads.h"
#include "hdrbase/query.h"
#include "messages/header_record.h"

namespace {

hdrbase::Database& database() {
    static const std::unique_ptr<hdrbase::Database> db = [] {
        auto d = std::make_unique<hdrbase::Database>(":memory:", true);
        hdrbase::Database::Import tx(*d);
        tx.add(messages::headerRecord("921015.LNH",
                                       {" BBS: Lantern Hill BBS", "Date: 10-14-92 21:07" + std::string(15, ' ') + "Number: 1201",
                                        "From: Marta Quayle", "  To: All", "Subj: Seed swap this Saturday"},
                                       messages::ReaderFormat::Olx));
        tx.add(messages::headerRecord("921102.CDR",
                                       {"\xC4 Area: CEDAR HOLLOW - RADIO", "  Msg#: 217" + std::string(48, ' ') + "11-02-92  19:45 ",
                                        "  From: J\x81rgen M\x81ller", "    To: All", "  Subj: Caf\x82 au lait"},
                                       messages::ReaderFormat::BlueWave));
        tx.commit();
        return d;
    }();
    return *db;
}

// True when every word of the SQL is one the translation writes itself: its
// keywords, the indexes' tables and columns, the value columns and "?" for each value.
bool madeOfOwnWords(const std::string& sql) {
    static const std::set<std::string> own = [] {
        std::set<std::string> w = {"h.id", "IN",  "SELECT", "rowid", "FROM", "header_text", "WHERE", "MATCH", "?",
                                   "NOT",  "AND", "OR",     "IS",    "NULL", "=",           ">=",    "<=",    "1", "0",
                                   "record", "place", "member", "id", "body_text", "EXISTS", "UNION", "ALL"};
        for (int k = 1; k < 4; ++k) w.insert(hdrbase::textTable(k));
        for (const hdrbase::Field& f : hdrbase::kFields)
            if (!f.valueColumn.empty()) w.insert("h." + std::string(f.valueColumn));
        return w;
    }();
    std::string word;
    for (std::size_t i = 0; i <= sql.size(); ++i) {
        const char c = i < sql.size() ? sql[i] : ' ';
        if (c == ' ' || c == '(' || c == ')') {
            if (!word.empty() && !own.count(word)) return false;
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hdrbase::Condition c;
    try {
        c = hdrbase::translate({reinterpret_cast<const char*>(data), size});
    } catch (const hdrbase::QueryError& e) {
        FUZZ_CHECK(e.what()[0] != '\0');
        return 0;
    }
    if (!madeOfOwnWords(c.sql)) {
        std::fprintf(stderr, "SQL: %s\n", c.sql.c_str());
        FUZZ_CHECK(!"a byte of the query reached the SQL text instead of a bound value");
    }
    // Over the four tables of the text index (as the database below asks it):
    // still the translation's own words, a value for each "?".
    const hdrbase::Condition spread = hdrbase::overTextShards(c, 4);
    FUZZ_CHECK(madeOfOwnWords(spread.sql));
    FUZZ_CHECK(static_cast<std::size_t>(std::count(spread.sql.begin(), spread.sql.end(), '?')) == spread.values.size());
    try {
        const auto n = database().count(c);
        const auto found = database().find(c, hdrbase::Sort{}, std::nullopt);
        const auto reversed = database().find(c, {&hdrbase::kFields[hdrbase::kNumber], true}, 1);
        FUZZ_CHECK(reversed.size() == (n ? 1u : 0u));
        FUZZ_CHECK(n >= 0 && n <= 2 && static_cast<std::size_t>(n) == found.size());
    } catch (const SQLite::Exception& e) {
        std::fprintf(stderr, "the database refused the translation: %s\n  SQL: %s\n", e.what(), c.sql.c_str());
        FUZZ_CHECK(!"an accepted query made SQL or a full-text expression that the database refuses");
    }
    return 0;
}
