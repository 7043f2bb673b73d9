// The query language: words, phrases, fields, prefixes, ranges and the three
// operators, read into a tree and written out as SQL over the full-text index.
#include "hdrbase/query.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "hdrbase/fields.h"
#include "hdrbase/index_words.h"
#include "hdrbase/record.h"
#include "hdrbase/index_threads.h"

namespace hdrbase {

namespace {

// The rows of the text index's first table that match a term; over several
// tables (overTextShards) the same for each.
constexpr const char* kTextMatch = "(SELECT rowid FROM body_text WHERE body_text MATCH ?)";

enum class Kind { All, Text, Range, Not, And, Or };

// The two full-text indexes: of the records' entries, and of the messages' text.
enum class Index { Header, Body };

// The field of the messages' text, which no record entry holds.
constexpr std::string_view kBodyField = "body";

bool isField(std::string_view name) { return name == kBodyField || findField(name); }

struct Node {
    Kind kind = Kind::All;
    Index index = Index::Header;  // Text: which index it searches
    std::string column;  // Text: the index column, empty for any; Range: the value column (h.num, h.day)
    std::string text;    // Text: the word or phrase
    bool prefix = false;
    std::optional<std::int64_t> lo, hi;  // Range: the ends, none when open
    std::vector<Node> kids;
};

// A default Token is the End mark, which lex appends last.
struct Token {
    enum Type { Word, Open, Close, And, Or, Not, End } type = End;
    std::string field;  // Word and Open: the field named before it, lower case
    std::string text;
    bool quoted = false;
    bool prefix = false;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Folds ASCII letters alone; the bytes of multi-byte UTF-8 characters lie outside A to Z and pass
// unchanged.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A name before a colon that can only be meant as a field: letters alone.
// Anything else ("12:30", "re:", "c:\\dos") is part of a word.
bool looksLikeField(std::string_view name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The operators in another case than capitals: searched as words, and noted.
bool isOperatorInLowerCase(const std::string& word) {
    const std::string l = lower(word);
    return (l == "and" || l == "or" || l == "not") && word != "AND" && word != "OR" && word != "NOT";
}

std::vector<Token> lex(std::string_view q, std::vector<std::string>& lowerOperators) {
    std::vector<Token> out;
    std::size_t i = 0;
    auto phrase = [&](Token& t) {
        const std::size_t close = q.find('"', i + 1);
        if (close == std::string_view::npos) throw QueryError("a quoted phrase has no closing \"");
        t.text = std::string(q.substr(i + 1, close - i - 1));
        t.quoted = true;
        i = close + 1;
        if (i < q.size() && q[i] == '*') {
            t.prefix = true;
            while (i < q.size() && q[i] == '*') ++i;
        }
    };
    while (i < q.size()) {
        if (isSpace(q[i])) {
            ++i;
            continue;
        }
        Token t;
        if (q[i] == '(' || q[i] == ')') {
            t.type = q[i] == '(' ? Token::Open : Token::Close;
            ++i;
            out.push_back(t);
            continue;
        }
        t.type = Token::Word;
        if (q[i] == '"') {
            phrase(t);
            out.push_back(t);
            continue;
        }
        std::size_t end = i;
        while (end < q.size() && !isSpace(q[end]) && q[end] != '(' && q[end] != ')' && q[end] != '"') ++end;
        std::string word(q.substr(i, end - i));
        i = end;
        if (word == "AND" || word == "OR" || word == "NOT") {
            t.type = word == "AND" ? Token::And : word == "OR" ? Token::Or : Token::Not;
            out.push_back(t);
            continue;
        }
        if (isOperatorInLowerCase(word) &&
            std::find(lowerOperators.begin(), lowerOperators.end(), word) == lowerOperators.end())
            lowerOperators.push_back(word);
        const std::size_t colon = word.find(':');
        if (colon != std::string::npos && looksLikeField(word.substr(0, colon))) {
            t.field = lower(word.substr(0, colon));
            if (!isField(t.field))
                throw QueryError("there is no field " + word.substr(0, colon) + ": (the fields are " +
                                 fieldNames(", ") + ", " + std::string(kBodyField) + "; \"" + word +
                                 "\" in quotes is searched as words)");
            word.erase(0, colon + 1);
            if (word.empty()) {
                if (i < q.size() && q[i] == '"') {
                    phrase(t);
                    out.push_back(t);
                    continue;
                }
                if (i < q.size() && q[i] == '(') {
                    t.type = Token::Open;
                    ++i;
                    out.push_back(t);
                    continue;
                }
                throw QueryError(t.field + ": has nothing after it");
            }
        }
        while (word.size() > 1 && word.back() == '*') {
            t.prefix = true;
            word.pop_back();
        }
        t.text = word;
        out.push_back(t);
    }
    out.push_back(Token{});
    return out;
}

// A whole number of at most nine digits.
std::optional<std::int64_t> wholeNumber(std::string_view s) {
    // Nine digits keep the sum below far inside 64 bits. Signs and blanks are refused too, being
    // no digits.
    if (s.empty() || s.size() > 9) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// A message number of any length. Leading zeros count for nothing; a number
// beyond what 64 bits hold is taken as the largest they hold, which no
// record's number reaches, so that it compares as the number it is.
std::optional<std::int64_t> messageNumber(std::string_view s) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    s.remove_prefix(std::min(s.find_first_not_of('0'), s.size()));
    constexpr std::size_t kDigits = 18;  // 999,999,999,999,999,999 still fits
    if (s.size() > kDigits) return std::numeric_limits<std::int64_t>::max();
    std::int64_t v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// The first and last day (YYYYMMDD) that YYYY, YYYY-MM or YYYY-MM-DD stands
// for; none when it is not written so or names no day of the calendar.
std::optional<std::pair<std::int64_t, std::int64_t>> dateSpan(std::string_view s) {
    if (s.size() != 4 && s.size() != 7 && s.size() != 10) return std::nullopt;
    if ((s.size() > 4 && s[4] != '-') || (s.size() > 7 && s[7] != '-')) return std::nullopt;
    const auto year = wholeNumber(s.substr(0, 4));
    if (!year) return std::nullopt;
    if (s.size() == 4) return std::pair{*year * 10000 + 101, *year * 10000 + 1231};
    const auto month = wholeNumber(s.substr(5, 2));
    if (!month || *month < 1 || *month > 12) return std::nullopt;
    const std::int64_t ym = *year * 10000 + *month * 100;
    if (s.size() == 7) return std::pair{ym + 1, ym + daysIn(*year, *month)};
    const auto day = wholeNumber(s.substr(8, 2));
    if (!day || *day < 1 || *day > daysIn(*year, *month)) return std::nullopt;
    return std::pair{ym + *day, ym + *day};
}

Node rangeNode(const Token& t, const Field& field) {
    const bool isDate = field.kind == FieldKind::Date;
    const std::string name(field.name);
    const std::string example = isDate ? name + ": takes a day of the calendar as YYYY, YYYY-MM or YYYY-MM-DD, or a range A..B of them"
                                       : name + ": takes a number or a range A..B of numbers";
    if (t.prefix) throw QueryError(example + ", not a prefix (" + t.text + "*)");
    Node n;
    n.kind = Kind::Range;
    n.column = "h." + std::string(field.valueColumn);
    const std::string_view text = t.text;
    const std::size_t dots = text.find("..");
    const std::string_view from = dots == std::string_view::npos ? text : text.substr(0, dots);
    const std::string_view to = dots == std::string_view::npos ? text : text.substr(dots + 2);
    if (from.empty() && to.empty()) throw QueryError(example + ": \"" + t.text + "\" has neither end");
    auto bound = [&](std::string_view s, bool upper) -> std::optional<std::int64_t> {
        if (s.empty()) return std::nullopt;
        if (isDate) {
            const auto span = dateSpan(s);
            if (!span) throw QueryError(example + ": \"" + std::string(s) + "\" is not one");
            return upper ? span->second : span->first;
        }
        const auto v = messageNumber(s);
        if (!v) throw QueryError(example + ": \"" + std::string(s) + "\" is not one");
        return v;
    };
    n.lo = bound(from, false);
    n.hi = bound(to, true);
    if (n.lo && n.hi && *n.lo > *n.hi)
        throw QueryError(name + ":" + t.text + " ends before it begins (write the earlier end first: " + name + ":" +
                         std::string(to) + ".." + std::string(from) + ")");
    return n;
}

// Whether `text` holds a word as the full-text index splits text into words
// (letters and digits, PC letters too). A term without one would match
// nothing at all; without the tokenizer the index itself answers.
bool hasIndexWord(std::string_view text) {
    const auto words = indexWords(text, true);
    return !words || !words->empty();
}

Node textNode(const Token& t) {
    if (!t.field.empty() && !t.quoted && t.text == "*")
        throw QueryError(t.field + ":* is no query: * alone matches every record");
    const bool searchable = hasIndexWord(t.text);
    if (!searchable) throw QueryError("\"" + t.text + "\" has no letter or digit to search for");
    Node n;
    n.kind = Kind::Text;
    n.text = t.text;
    n.prefix = t.prefix;
    if (const Field* f = findField(t.field)) n.column = std::string(f->textColumn);
    if (t.field == kBodyField) n.index = Index::Body;
    if (!t.field.empty()) return n;
    // A free word or phrase: in any entry but the number, or in the text.
    Node either;
    either.kind = Kind::Or;
    either.kids.push_back(n);
    n.index = Index::Body;
    either.kids.push_back(std::move(n));
    return either;
}

// Bounds that keep a translated query within what the database's parsers
// take (their stacks and expression depth), and the translation's own
// recursion shallow: groups and NOTs inside each other, and terms in all.
constexpr int kMaxNesting = 12;
constexpr std::size_t kMaxTerms = 200;

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    Node query() {
        if (peek().type == Token::End) throw QueryError("the query is empty (* matches every record)");
        Node n = orExpr("");
        // orExpr returns only at an End or a Close, and at this level no group is open that the
        // Close could belong to.
        if (peek().type == Token::Close) throw QueryError("a ) has no ( before it");
        return n;
    }

private:
    const Token& peek() const { return t_[pos_]; }
    // Has no check of its own: whoever takes the End token throws at once, so pos_ is not read
    // beyond it.
    const Token& take() { return t_[pos_++]; }

    Node orExpr(const std::string& field) {
        Node first = andExpr(field);
        if (peek().type != Token::Or) return first;
        Node n;
        n.kind = Kind::Or;
        n.kids.push_back(std::move(first));
        while (peek().type == Token::Or) {
            take();
            n.kids.push_back(andExpr(field));
        }
        return n;
    }

    // Terms side by side are joined just as with AND between them. The End, Close or Or that stops
    // the loop is left for the caller to handle.
    Node andExpr(const std::string& field) {
        Node n;
        n.kind = Kind::And;
        for (;;) {
            const auto type = peek().type;
            if (type == Token::End || type == Token::Close || type == Token::Or) break;
            if (type == Token::And) {
                take();
                if (n.kids.empty()) throw QueryError("AND has no term before it");
            }
            n.kids.push_back(unary(field));
        }
        // The token that stopped the loop tells which mistake it was: "OR a" stops at once on the
        // Or, "( )" on the Close, and "a OR" on the End.
        if (n.kids.empty()) {
            const auto type = peek().type;
            throw QueryError(type == Token::Or ? "OR needs a term on each side"
                             : type == Token::Close ? "( ) holds no term"
                                                    : "a term is missing at the end");
        }
        if (n.kids.size() == 1) return std::move(n.kids.front());
        return n;
    }

    // Entered for each group and each NOT; refuses nesting beyond kMaxNesting.
    struct Nested {
        // Groups and NOTs share one count, and the destructor takes the level back, so "(a) (b)"
        // reaches depth 1, not 2.
        explicit Nested(int& depth) : depth_(depth) {
            if (++depth_ > kMaxNesting)
                throw QueryError("groups and NOTs nest more than " + std::to_string(kMaxNesting) + " deep");
        }
        ~Nested() { --depth_; }
        int& depth_;
    };

    Node unary(const std::string& field) {
        if (peek().type == Token::Not) {
            Nested nested(depth_);
            take();
            // Checked before descending, so that the message speaks of NOT and not of terms in
            // general.
            const auto type = peek().type;
            if (type == Token::End || type == Token::Close || type == Token::Or || type == Token::And)
                throw QueryError("NOT has no term after it");
            Node n;
            n.kind = Kind::Not;
            n.kids.push_back(unary(field));
            return n;
        }
        return primary(field);
    }

    Node primary(const std::string& field) {
        const Token& t = take();
        if (t.type == Token::Open) {
            Nested nested(depth_);
            Node n = orExpr(t.field.empty() ? field : t.field);
            if (take().type != Token::Close) throw QueryError("a ( is not closed");
            return n;
        }
        if (t.type != Token::Word) throw QueryError("AND, OR and NOT need a term on each side");
        if (++terms_ > kMaxTerms) throw QueryError("the query holds more than " + std::to_string(kMaxTerms) + " terms");
        Token word = t;
        if (word.field.empty()) word.field = field;
        if (word.field.empty() && !word.quoted && word.text == "*") return Node{};
        const Field* f = findField(word.field);
        if (f && f->kind != FieldKind::Text) return rangeNode(word, *f);
        return textNode(word);
    }

    std::vector<Token> t_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::size_t terms_ = 0;
};

// Inside quotes FTS5 reads text as a string, so words like NEAR and signs like - or : do not act
// as its syntax. A quote within is written twice.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

// The node as one full-text expression of index `index`, when it can be one:
// words and phrases of that index joined by AND and OR, and NOT beside at
// least one positive term.
std::optional<std::string> fullText(const Node& n, Index index) {
    switch (n.kind) {
    case Kind::Text:
        if (n.index != index) return std::nullopt;
        return (n.column.empty() ? "" : n.column + " : ") + quote(n.text) + (n.prefix ? "*" : "");
    case Kind::Or: {
        std::string out;
        for (const Node& k : n.kids) {
            const auto f = fullText(k, index);
            if (!f) return std::nullopt;
            out += (out.empty() ? "(" : " OR (") + *f + ")";
        }
        return out;
    }
    case Kind::And: {
        std::string positive, negative;
        for (const Node& k : n.kids) {
            if (k.kind == Kind::Not) {
                const auto f = fullText(k.kids.front(), index);
                if (!f) return std::nullopt;
                negative += " NOT (" + *f + ")";
                continue;
            }
            const auto f = fullText(k, index);
            if (!f) return std::nullopt;
            positive += (positive.empty() ? "(" : " AND (") + *f + ")";
        }
        if (positive.empty()) return std::nullopt;
        return negative.empty() ? positive : "(" + positive + ")" + negative;
    }
    default: return std::nullopt;
    }
}

// The node as one full-text expression of either index, and which.
std::optional<std::pair<Index, std::string>> fullText(const Node& n) {
    for (Index index : {Index::Header, Index::Body})
        if (auto f = fullText(n, index)) return std::pair{index, std::move(*f)};
    return std::nullopt;
}

class SqlWriter {
public:
    explicit SqlWriter(Condition& out) : out_(out) {}

    std::string write(const Node& n) {
        if (const auto f = fullText(n)) return match(f->first, f->second);
        switch (n.kind) {
        case Kind::All: return "1";
        case Kind::Range: return range(n);
        case Kind::Not: return "NOT (" + write(n.kids.front()) + ")";
        case Kind::And: return andSql(n);
        case Kind::Or: return orSql(n);
        case Kind::Text: break;  // always full text
        }
        return "0";
    }

private:
    // A match of the records' index is by the record's row; of the text's, by
    // the row of the record's place in the archive (a record whose message is
    // no longer there has none).
    std::string match(Index index, const std::string& expr) {
        out_.values.emplace_back(expr);
        if (index == Index::Body)
            return std::string("h.id IN (SELECT record FROM place WHERE member IS NOT NULL AND id IN ") +
                   kTextMatch + ")";
        // Beside one message number, which its index finds in a few rows, the
        // records' index is asked of each of those rows alone instead of for
        // every row it holds (a file: term of a large file names millions).
        if (byRow_) return "EXISTS (SELECT 1 FROM header_text WHERE header_text MATCH ? AND rowid = h.id)";
        return "h.id IN (SELECT rowid FROM header_text WHERE header_text MATCH ?)";
    }

    // An equal number: one message number, which the number's index finds.
    static bool oneNumber(const Node& n) {
        return n.kind == Kind::Range && n.column == "h." + std::string(kFields[kNumber].valueColumn) && n.lo &&
               n.hi && *n.lo == *n.hi;
    }

    // Never unknown: a record without a readable number or date is outside every range.
    std::string range(const Node& n) {
        // Without this test a missing value would make the comparison NULL, and NOT around it NULL
        // too; NOT number:5 would then lose the records that have no number.
        std::string s = "(" + n.column + " IS NOT NULL";
        if (n.lo && n.hi && *n.lo == *n.hi) {
            s += " AND " + n.column + " = ?";
            out_.values.emplace_back(*n.lo);
            return s + ")";
        }
        if (n.lo) {
            s += " AND " + n.column + " >= ?";
            out_.values.emplace_back(*n.lo);
        }
        if (n.hi) {
            s += " AND " + n.column + " <= ?";
            out_.values.emplace_back(*n.hi);
        }
        return s + ")";
    }

    // The terms that an index can take go to it in one match each; the rest are SQL.
    std::string andSql(const Node& n) {
        std::vector<std::string> parts;
        std::vector<const Node*> rest;
        const bool wasByRow = byRow_;
        byRow_ = std::any_of(n.kids.begin(), n.kids.end(), oneNumber);
        for (Index index : {Index::Header, Index::Body}) {
            Node indexed;
            indexed.kind = Kind::And;
            std::vector<const Node*> taken;
            for (const Node& k : n.kids) {
                const Node& inner = k.kind == Kind::Not ? k.kids.front() : k;
                if (!fullText(inner, index)) continue;
                indexed.kids.push_back(k);
                taken.push_back(&k);
            }
            if (indexed.kids.empty()) continue;
            if (const auto f = fullText(indexed, index))
                parts.push_back(match(index, *f));
            else
                rest.insert(rest.end(), taken.begin(), taken.end());
        }
        byRow_ = wasByRow;
        for (const Node& k : n.kids) {
            const Node& inner = k.kind == Kind::Not ? k.kids.front() : k;
            if (!fullText(inner)) rest.push_back(&k);
        }
        for (const Node* k : rest) parts.push_back(write(*k));
        return join(parts, " AND ");
    }

    std::string orSql(const Node& n) {
        std::vector<std::string> parts;
        for (Index index : {Index::Header, Index::Body}) {
            Node indexed;
            indexed.kind = Kind::Or;
            for (const Node& k : n.kids)
                if (fullText(k, index)) indexed.kids.push_back(k);
            if (!indexed.kids.empty()) parts.push_back(match(index, *fullText(indexed, index)));
        }
        for (const Node& k : n.kids)
            if (!fullText(k)) parts.push_back(write(k));
        return join(parts, " OR ");
    }

    // The parentheses keep an OR whole when it stands inside an AND.
    static std::string join(const std::vector<std::string>& parts, const char* op) {
        if (parts.size() == 1) return parts.front();
        std::string out;
        for (const auto& p : parts) out += (out.empty() ? "(" : op) + p;
        return out + ")";
    }

    Condition& out_;
    bool byRow_ = false;  // the records' index asked row by row (see match)
};

}  // namespace

namespace {

// The tree of a query; the operators written in lower case (searched as words) go to `lowerOperators`.
Node parse(std::string_view query, std::vector<std::string>& lowerOperators) {
    // Control characters are never part of a word of the index: they separate
    // words like blanks (and a character 0 would end the expression early).
    std::string text = queryText(query);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return Parser(lex(text, lowerOperators)).query();
}

// The words and phrases of the query that search the messages' text (body:
// and free ones) but those under a NOT, which match nothing where they are found.
void collectTerms(const Node& n, std::vector<TextTerm>& out) {
    if (n.kind == Kind::Not) return;
    if (n.kind == Kind::Text && n.index == Index::Body) out.push_back({n.text, n.prefix});
    for (const Node& k : n.kids) collectTerms(k, out);
}

}  // namespace

Condition translate(std::string_view query) {
    Condition c;
    const Node tree = parse(query, c.lowerCaseOperators);
    c.sql = SqlWriter(c).write(tree);
    collectTerms(tree, c.hitTerms);
    return c;
}

Condition overTextShards(const Condition& c, int shards) {
    if (shards <= 1) return c;
    Condition out = c;
    out.sql.clear();
    out.values.clear();
    // The SQL holds no text of the user's (every word is a bound value), so
    // each "?" before a match is one value, in order.
    const std::string_view match = kTextMatch;
    std::size_t value = 0, at = 0;
    for (;;) {
        const std::size_t next = c.sql.find(match, at);
        const std::size_t end = next == std::string::npos ? c.sql.size() : next;
        for (std::size_t i = at; i < end; ++i)
            if (c.sql[i] == '?') out.values.push_back(c.values.at(value++));
        out.sql.append(c.sql, at, end - at);
        if (next == std::string::npos) break;
        out.sql += "(";
        for (int k = 0; k < shards; ++k) {
            const std::string table = textTable(k);
            out.sql += (k ? " UNION ALL SELECT rowid FROM " : "SELECT rowid FROM ") + table + " WHERE " + table +
                       " MATCH ?";
            out.values.push_back(c.values.at(value));
        }
        out.sql += ")";
        ++value;
        at = next + match.size();
    }
    return out;
}

}  // namespace hdrbase
