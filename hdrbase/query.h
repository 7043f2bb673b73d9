// The query language of hdrbase search and inquiry, translated to SQL.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hdrbase {

// The tokenizer of the full-text index and its options: case and accents folded.
inline constexpr const char* kTokenizer = "unicode61";
inline constexpr const char* kTokenizerOptions[] = {"remove_diacritics", "2"};

// A query that cannot be read; the message says where and why.
struct QueryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A word, phrase or prefix of a query that looks in the text of the entries,
// not under NOT: what a message shown for the query has in its lines.
struct TextTerm {
    std::string text;  // as typed (UTF-8), a phrase with its blanks
    bool prefix = false;
};

// A condition on the table `header` (as `h`) with the values of its "?" in
// order. The SQL is made of the translation's own words alone: every word,
// number and date of the query reaches the database as a bound value.
struct Condition {
    std::string sql;
    std::vector<std::variant<std::int64_t, std::string>> values;
    // "and", "or", "not" (any case but capitals) of the query, searched as words.
    std::vector<std::string> lowerCaseOperators;
    // The terms that search the messages' text, whose hits a snippet of it
    // marks, in the order they stand.
    std::vector<TextTerm> hitTerms;
};

// Translates a query:
//   word, "a phrase"      in any entry but the number, or in the message's text
//                         (case and accents aside)
//   field:word, field:"a phrase", field:(group)
//                         in one entry: file bbs date from to subject flags area,
//                         or (body:) in the message's text alone
//   word*                 a prefix
//   number:N, number:A..B message numbers of any length, compared as numbers
//   date:D, date:A..B     D is YYYY, YYYY-MM or YYYY-MM-DD, a day of the calendar;
//                         either end may be left open, neither comes after the other
//   a b, a AND b          both;  a OR b  either;  NOT a  not a;  ( ) group
//   *                     every record
// Free words and phrases become one full-text match where they can, ranges
// indexed column tests. Throws QueryError, also for a field name that is
// none (letters before a colon).
Condition translate(std::string_view query);

// The condition over a database whose text index is kept in `shards` tables
// (textTable): each match of the text asks every one of them for the term.
Condition overTextShards(const Condition& c, int shards);

}  // namespace hdrbase
