// SQLite's full-text tokenizer, with the index's options, on a connection of its own.
#include "hdrbase/index_words.h"

#include <sqlite3.h>

#include "hdrbase/query.h"

namespace hdrbase {

namespace {

// Runs FTS5's own tokenizer over a text through SQLite's C interface, outside any table. The first
// call of indexWords opens an in-memory connection, gets the FTS5 interface through it and creates
// one tokenizer; later calls share that instance. Each call hands the tokenizer a callback that
// gathers the words into the call's own vector.
struct Tokenizer {
    sqlite3* db = nullptr;
    fts5_tokenizer api{};
    Fts5Tokenizer* handle = nullptr;

    Tokenizer() {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) return;
        fts5_api* fts = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) == SQLITE_OK) {
            // The step below makes fts5() store the interface's address through this pointer;
            // under another type name than this one, fts would stay null.
            sqlite3_bind_pointer(st, 1, static_cast<void*>(&fts), "fts5_api_ptr", nullptr);
            sqlite3_step(st);
        }
        sqlite3_finalize(st);
        void* user = nullptr;
        const char* args[] = {kTokenizerOptions[0], kTokenizerOptions[1]};
        if (fts && fts->xFindTokenizer(fts, kTokenizer, &user, &api) == SQLITE_OK) api.xCreate(user, args, 2, &handle);
    }
    ~Tokenizer() {
        if (handle) api.xDelete(handle);
        sqlite3_close(db);
    }
};

}  // namespace

std::optional<std::vector<IndexWord>> indexWords(std::string_view text, bool query) {
    static Tokenizer tokenizer;
    // A failed open or lookup leaves the handle null, and as the static is built once, later calls
    // return none too.
    if (!tokenizer.handle) return std::nullopt;
    std::vector<IndexWord> words;
    tokenizer.api.xTokenize(tokenizer.handle, &words, query ? FTS5_TOKENIZE_QUERY : FTS5_TOKENIZE_DOCUMENT, text.data(),
                            static_cast<int>(text.size()),
                            [](void* out, int, const char* token, int size, int begin, int end) {
                                // The token comes with a size and no terminating zero, so it is
                                // copied by that size. In "ab cd" the second word has begin 3 and
                                // end 5.
                                static_cast<std::vector<IndexWord>*>(out)->push_back(
                                    {std::string(token, static_cast<std::size_t>(size)), static_cast<std::size_t>(begin),
                                     static_cast<std::size_t>(end)});
                                return SQLITE_OK;
                            });
    return words;
}

}  // namespace hdrbase
