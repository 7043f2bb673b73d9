// The saved messages of the text benchmark (bench/text.sh), and the same
// messages as a maildir for a mail indexer.
//   bench_text make KIND BYTES PIECES DIR FIRST SEED
//       writes BYTES of saved messages as PIECES files of about BYTES / PIECES
//       each, split between messages, named 910000 + FIRST, FIRST + 1, ...
//       (".LNH" for the " BBS:" layout, ".CDR" for the " Area: " one).
//       KIND "own": the benchmark's usual messages (a " BBS:" header block and
//       300 lines of one sentence each, as bench/speed.sh writes them).
//       KIND "dense": short replies of made-up but word-like text, about 1,400
//       messages a MB, as the saved files of busy echo areas are; the pieces
//       take the two layouts in turn (one piece alone: the " BBS:" layout).
//       In both, the rare word "zeppelin" stands in the text of 25 messages
//       spread over the whole (at least one), and the last message of every
//       piece has the number 99999, which no other message of it has.
//       Prints: messages, bytes, messages with the rare word, and the name of
//       the last piece.
//   bench_text maildir SAVED_FILE DIR
//       writes each message of the saved-messages file as a file of DIR/cur
//       with From, To, Subject, Date and Message-ID headers made from its
//       header block and its text as the body (UTF-8, LF). Prints how many.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kRare = "zeppelin";
constexpr int kRareCount = 25;
constexpr int kLastNumber = 99999;

// The commonest words of English first: sampled by a Zipf law, as text is.
const char* const kCommon[] = {
    "the", "to", "and", "a", "of", "i", "you", "it", "is", "in", "that", "for", "have", "on", "with", "be",
    "this", "not", "but", "are", "was", "if", "at", "my", "or", "as", "they", "so", "we", "can", "just",
    "do", "what", "all", "there", "about", "one", "would", "from", "get", "me", "like", "know", "your",
    "will", "out", "up", "no", "any", "think", "some", "an", "by", "time", "then", "good", "when", "had",
    "has", "more", "people", "only", "been", "how", "really", "them", "who", "now", "use", "did", "got",
    "which", "could", "back", "way", "other", "new", "still", "make", "here", "see", "because", "work",
    "than", "too", "going", "well", "board", "file", "message", "modem", "call", "baud", "sysop", "echo",
    "mail", "disk", "drive", "program", "version", "thanks", "reply", "dos", "system", "line", "download",
    "upload", "node", "net", "point", "software", "hardware", "card", "memory", "printer", "screen", "help",
    "problem", "question", "answer", "week", "night", "weekend", "year", "old", "last", "first", "next",
    "try", "tried", "said", "say", "look", "looking", "nice", "great", "sure", "maybe", "should", "need",
    "want", "find", "found", "read", "write", "wrote", "post", "posted", "area", "conference", "list",
    "number", "phone", "local", "long", "distance", "bill", "cost", "price", "sale", "buy", "sell", "offer",
    "garden", "seed", "tomato", "radio", "antenna", "book", "recipe", "bread", "family", "history",
};
const char* const kFirst[] = {"Marta", "Tobias", "Ina", "Pavel", "Greta", "Hollis", "Ansel", "Dora",
                              "J\x81rgen", "\x90lodie", "Sam", "Ruth", "Oskar", "Lena", "Walt", "Edna"};
const char* const kLast[] = {"Quayle", "Wren", "Farrow", "Ostrow", "Lindqvist", "Brand", "Marsh", "Keel",
                             "M\x81ller", "Roux", "Elder", "Park", "Nyberg", "Ode", "Pruitt", "Haas"};
const char* const kBoards[] = {"Lantern Hill BBS", "Cedar Hollow", "Riverbend Exchange", "The Night Owl",
                               "Harbour Lights BBS", "Prairie Node"};
const char* const kAreas[] = {"GARDENING", "TOWN_SQUARE", "HAM_RADIO", "BOOKS", "PROGRAMMING", "FOR_SALE",
                              "COOKING", "GENEALOGY", "MODEMS", "SYSOPS"};
const char* const kTaglines[] = {
    "... Tagline stolen from a better board.", "... I'd rather be downloading.",
    "... All wiyht. Rho sritched mg kegtops awound?", "... Press any key to continue. Where's the any key?",
    "___ Blue Wave/DOS v2.12", " * OLX 2.1 TD * Backup not found: (A)bort (R)etry (P)anic"};

template <std::size_t N>
const char* pick(std::mt19937& rng, const char* const (&list)[N]) {
    return list[rng() % N];
}

// The words of the text: the common ones, then 20,000 made of syllables.
class Words {
public:
    explicit Words(std::mt19937& rng) {
        for (const char* w : kCommon) words_.emplace_back(w);
        static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vo", "ba", "di",
                                          "fe", "go", "hu", "ji", "pe", "qua", "ri", "st", "tor", "wen"};
        std::uniform_int_distribution<int> n(2, 4), s(0, 19);
        while (words_.size() < 20000 + std::size(kCommon)) {
            std::string w;
            for (int k = n(rng); k > 0; --k) w += syllables[s(rng)];
            words_.push_back(w);
        }
        double sum = 0;
        for (std::size_t r = 1; r <= words_.size(); ++r) cdf_.push_back(sum += 1.0 / static_cast<double>(r));
        for (double& c : cdf_) c /= sum;
    }
    const std::string& operator()(std::mt19937& rng) const {
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        std::size_t lo = 0, hi = cdf_.size() - 1;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            (cdf_[mid] < u ? lo = mid + 1 : hi = mid);
        }
        return words_[lo];
    }
    // A line of about `length` characters.
    std::string line(std::mt19937& rng, std::size_t length) const {
        std::string l;
        while (l.size() < length) {
            if (!l.empty()) l += ' ';
            l += (*this)(rng);
        }
        return l;
    }

private:
    std::vector<std::string> words_;
    std::vector<double> cdf_;
};

std::string padded(std::string s, std::size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

struct Maker {
    std::string kind;
    std::mt19937 rng;
    Words words;
    long messages = 0, rare = 0;
    long long bytes = 0, total = 0;
    int number = 0;

    Maker(std::string k, unsigned seed, long long t) : kind(std::move(k)), rng(seed), words(rng), total(t) {}

    std::string person() { return std::string(pick(rng, kFirst)) + " " + pick(rng, kLast); }
    std::string date() {  // days go by as the messages do: about five years over the whole
        const long day = static_cast<long>(static_cast<double>(bytes) / static_cast<double>(total) * 1800);
        char d[48];
        std::snprintf(d, sizeof d, "%02ld-%02ld-%02ld", day / 30 % 12 + 1, day % 28 + 1, 92 + day / 360);
        return d;
    }
    std::string time() {
        char t[8];
        std::snprintf(t, sizeof t, "%02d:%02d", static_cast<int>(rng() % 24), static_cast<int>(rng() % 60));
        return t;
    }
    // Whether this message carries the rare word: the first one past each
    // 25th of the whole.
    bool rareHere() {
        if (rare >= kRareCount || bytes < total / kRareCount * rare) return false;
        ++rare;
        return true;
    }

    // The text lines of one message (without its header block).
    std::vector<std::string> text(bool withRare) {
        std::vector<std::string> t;
        if (kind == "own") {
            t.assign(300, "This is a line of message text, about as long as the lines people write.");
            if (withRare) t[150] = "This line of message text speaks of a zeppelin, as one line in many does.";
            return t;
        }
        const std::string initials = {pick(rng, kFirst)[0], pick(rng, kLast)[0]};
        if (rng() % 3) t.push_back(" " + initials + "> " + words.line(rng, 30 + rng() % 40));
        if (rng() % 4 == 0) t.push_back(" " + initials + "> " + words.line(rng, 30 + rng() % 40));
        if (!t.empty()) t.emplace_back();
        for (int n = 3 + static_cast<int>(rng() % 6); n > 0; --n) {
            std::string l = words.line(rng, 35 + rng() % 50);
            l[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(l[0])));
            t.push_back(l + ".");
        }
        if (withRare) t.back() += " Saw a zeppelin over the fairground today.";
        if (rng() % 2) t.emplace_back(pick(rng, kTaglines));
        t.emplace_back();
        return t;
    }

    // The header block of the layout, with a separator line where the
    // readers write one.
    std::vector<std::string> header(bool blueWave, int num) {
        const std::string n = std::to_string(num);
        if (kind == "own")
            return {" BBS: Lantern Hill BBS", padded(" Date: 10-15-92 21:14", 35) + "Number: " + n,
                    padded(" From: SOMEONE " + n, 35) + "Refer: 0", " To:   ALL",
                    padded(" Subj: Subject of message " + n, 35) + "Conf: General Chatter"};
        const std::string to = rng() % 3 ? "All" : person();
        std::string subject = (rng() % 2 ? "Re: " : "") + words.line(rng, 8 + rng() % 14);
        subject.resize(std::min<std::size_t>(subject.size(), 25));
        if (blueWave) {
            return {"\xC4 Area: " + std::string(pick(rng, kAreas)),
                    padded("  Msg#: " + n, 59) + date() + "  " + time() + " ",
                    "  From: " + person(), "    To: " + to, "  Subj: " + subject, std::string(78, '\xC4')};
        }
        return {std::string(78, '-'),
                " BBS: " + std::string(pick(rng, kBoards)),
                "Date: " + padded(date() + " " + time(), 16) + std::string(13, ' ') + "Number: " + n,
                "From: " + padded(person(), 25) + "     Refer: " + std::to_string(rng() % 2 ? 0 : num / 2),
                "  To: " + to,
                "Subj: " + padded(subject, 25) + "      Conf: " + pick(rng, kAreas),
                std::string(78, '-')};
    }

    static long long size(const std::vector<std::string>& lines) {
        long long s = 0;
        for (const auto& l : lines) s += static_cast<long long>(l.size()) + 2;
        return s;
    }
    static void put(std::ofstream& out, const std::vector<std::string>& lines) {
        for (const auto& l : lines) out << l << "\r\n";
    }
};

std::string pieceName(long index, bool blueWave) {
    char name[16];
    std::snprintf(name, sizeof name, "%06ld.%s", 910000 + index, blueWave ? "CDR" : "LNH");
    return name;
}

int make(const std::string& kind, long long total, long pieces, const std::string& dir, long first, unsigned seed) {
    if ((kind != "own" && kind != "dense") || total <= 0 || pieces <= 0 || first < 0 || first + pieces > 90000) {
        std::fprintf(stderr, "bench_text make: KIND own or dense, BYTES and PIECES above 0, names up to 999999\n");
        return 2;
    }
    Maker m(kind, seed, total);
    std::string last;
    for (long p = 0; p < pieces; ++p) {
        const bool blueWave = kind == "dense" && pieces > 1 && p % 2 == 1;
        last = pieceName(first + p, blueWave);
        std::ofstream out(dir + "/" + last, std::ios::binary);
        const long long end = total * (p + 1) / pieces;
        do {
            const bool withRare = m.rareHere();
            const auto t = m.text(withRare);
            // A message whose end reaches the piece's size is the piece's last.
            m.number = m.number % (kLastNumber - 1) + 1;
            auto h = m.header(blueWave, m.number);
            if (m.bytes + Maker::size(h) + Maker::size(t) >= end) {
                std::mt19937 again = m.rng;
                h = m.header(blueWave, kLastNumber);
                m.rng = again;
            }
            Maker::put(out, h);
            Maker::put(out, t);
            m.bytes += Maker::size(h) + Maker::size(t);
            ++m.messages;
        } while (m.bytes < end);
        if (!out) {
            std::perror(last.c_str());
            return 1;
        }
    }
    std::printf("%ld %lld %ld %s\n", m.messages, m.bytes, m.rare, last.c_str());
    return 0;
}

// ---- maildir ----

// PC characters as UTF-8, for the few that the made-up names use; the rest as they are.
std::string utf8(std::string_view pc) {
    std::string u;
    for (const char c : pc) {
        switch (static_cast<unsigned char>(c)) {
        case 0x81: u += "\xC3\xBC"; break;
        case 0x82: u += "\xC3\xA9"; break;
        case 0x90: u += "\xC3\x89"; break;
        case 0xC4: u += "\xE2\x94\x80"; break;
        default: u += c;
        }
    }
    return u;
}

std::string field(std::string_view line, std::size_t from, std::size_t to) {
    if (line.size() < from) return {};
    std::string s(line.substr(from - 1, to - from + 1));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

// "MM-DD-YY" and "HH:MM" as a mail date.
std::string mailDate(const std::string& date, const std::string& time) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int mo = std::atoi(date.c_str()), d = date.size() >= 5 ? std::atoi(date.c_str() + 3) : 1,
              y = date.size() >= 8 ? std::atoi(date.c_str() + 6) : 92;
    char out[64];
    std::snprintf(out, sizeof out, "%d %s %d %s:00 +0000", d, months[(mo >= 1 && mo <= 12 ? mo : 1) - 1],
                  y < 80 ? 2000 + y : 1900 + y, time.empty() ? "00:00" : time.c_str());
    return out;
}

int maildir(const std::string& saved, const std::string& dir) {
    std::ifstream in(saved, std::ios::binary);
    if (!in) {
        std::perror(saved.c_str());
        return 1;
    }
    for (const char* sub : {"", "/cur", "/new", "/tmp"}) ::mkdir((dir + sub).c_str(), 0755);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(std::move(l));
    }
    const std::string base = saved.substr(saved.find_last_of('/') + 1);
    long count = 0;
    auto marker = [&](std::size_t i) {
        return lines[i].starts_with(" BBS:") || lines[i].starts_with("\xC4 Area: ");
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!marker(i) || i + 4 >= lines.size()) continue;
        const bool blueWave = lines[i][0] != ' ';
        std::string from, to, subject, date, time, number;
        if (blueWave) {
            number = field(lines[i + 1], 9, 13);
            date = field(lines[i + 1], 60, 67);
            time = field(lines[i + 1], 70, 74);
            from = field(lines[i + 2], 9, 80);
            to = field(lines[i + 3], 9, 80);
            subject = field(lines[i + 4], 9, 80);
        } else {
            // The leading blank of the benchmark's usual layout moves every
            // column by one; the number column stays at 44.
            const std::size_t o = lines[i + 1].starts_with(" ") ? 1 : 0;
            date = field(lines[i + 1], 7 + o, 14 + o);
            time = field(lines[i + 1], 16 + o, 20 + o);
            number = field(lines[i + 1], 44, 48);
            from = field(lines[i + 2], 7 + o, 31 + o);
            to = field(lines[i + 3], 7 + o, 31 + o);
            subject = field(lines[i + 4], 7 + o, 31 + o);
        }
        std::size_t b = i + 5;
        if (b < lines.size() && (lines[b].starts_with("---") || lines[b].starts_with("\xC4\xC4\xC4"))) ++b;
        std::size_t e = b;
        while (e < lines.size() && !marker(e)) ++e;
        if (e < lines.size() && e > b && lines[e - 1].starts_with("---")) --e;  // the next block's separator
        std::ostringstream mail;
        mail << "From: " << utf8(from) << " <" << count << "@bench.invalid>\n"
             << "To: " << utf8(to) << "\n"
             << "Subject: " << utf8(subject) << "\n"
             << "Date: " << mailDate(date, time) << "\n"
             << "Message-ID: <" << number << "." << count << "." << base << "@bench.invalid>\n"
             << "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n\n";
        for (std::size_t k = b; k < e; ++k) mail << utf8(lines[k]) << "\n";
        std::ofstream out(dir + "/cur/" + std::to_string(count) + ".bench:2,S", std::ios::binary);
        out << mail.str();
        if (!out) {
            std::perror(dir.c_str());
            return 1;
        }
        ++count;
        i = e - 1;
    }
    std::printf("%ld\n", count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "make" && argc == 8)
        return make(argv[2], std::atoll(argv[3]), std::atol(argv[4]), argv[5], std::atol(argv[6]),
                    static_cast<unsigned>(std::atol(argv[7])));
    if (what == "maildir" && argc == 4) return maildir(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s make KIND BYTES PIECES DIR FIRST SEED | maildir SAVED_FILE DIR\n", argv[0]);
    return 2;
}
