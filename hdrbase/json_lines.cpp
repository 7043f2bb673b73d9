// JSON Lines of the matches, written by nlohmann's JSON library from the field table.
#include "hdrbase/json_lines.h"

#include <nlohmann/json.hpp>

#include "hdrbase/fields.h"
#include "hdrbase/record.h"
#include "screenlib/host/cp437.h"

namespace hdrbase {

namespace {

// The value that queries compare, in the form a program reads it.
nlohmann::ordered_json value(std::string_view record, const Field& field) {
    const auto v = valueOf(record, field);
    if (!v) return nullptr;
    if (field.kind == FieldKind::Date) return isoDay(*v);
    return *v;
}

}  // namespace

std::string pcCharacters(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        // The first half of the set is ASCII, controls and DEL included.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            out += screenlib::cp437ToUtf8(b);
    }
    return out;
}

std::string jsonLine(std::string_view record, const std::optional<Snippet>* snippet) {
    nlohmann::ordered_json o;
    for (const Field& f : kFields) {
        std::string_view entry = entryBytes(record, fieldIndex(f));
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        o[std::string(f.name)] = pcCharacters(entry);
        if (f.kind != FieldKind::Text) o[std::string(f.name) + "_value"] = value(record, f);
    }
    if (snippet) {
        if (const auto& s = *snippet) {
            std::string_view text = s->text;
            while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
            nlohmann::ordered_json hits = nlohmann::ordered_json::array();
            for (const auto& [begin, end] : s->hits) hits.push_back({begin, end});
            o["snippet"] = {{"line", s->line}, {"text", pcCharacters(text)}, {"hits", std::move(hits)}};
        } else {
            o["snippet"] = nullptr;
        }
    }
    // Every string is UTF-8 made above, so the strict writer never refuses one.
    return o.dump();
}

void printJsonLines(std::ostream& out, const std::vector<std::string>& records,
                    const std::vector<std::optional<Snippet>>* snippets) {
    for (std::size_t i = 0; i < records.size(); ++i)
        out << jsonLine(records[i], snippets && i < snippets->size() ? &(*snippets)[i] : nullptr) << "\n";
}

}  // namespace hdrbase
