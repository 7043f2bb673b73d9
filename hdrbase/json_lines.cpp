// JSON Lines of the matches, written by nlohmann's JSON library from the field table.
#include "hdrbase/json_lines.h"

#include <nlohmann/json.hpp>

#include "hdrbase/fields.h"
#include "hdrbase/record.h"
#include "screenlib/host/blanks.h"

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

std::string jsonLine(std::string_view record, const Place* place, const std::optional<Snippet>* snippet) {
    nlohmann::ordered_json o;
    for (const Field& f : kFields) {
        o[std::string(f.name)] = pcTextAsItStands(screenlib::withoutTrailingBlanks(entryBytes(record, fieldIndex(f))));
        if (f.kind != FieldKind::Text) o[std::string(f.name) + "_value"] = value(record, f);
    }
    if (place) {
        const archive::MemberEntry& m = place->member.entry;
        o["place"] = {{"member",
                       {{"name", pcTextAsItStands(m.name)},
                        {"crc32", m.crc},
                        {"compressed_size", m.compressedSize},
                        {"size", m.size},
                        {"header_offset", m.headerOffset}}},
                      {"offset", place->offset},
                      {"length", place->length}};
    } else {
        o["place"] = nullptr;
    }
    if (snippet) {
        if (const auto& s = *snippet) {
            const std::string_view text = screenlib::withoutTrailingBlanks(s->text);
            nlohmann::ordered_json hits = nlohmann::ordered_json::array();
            for (const auto& [begin, end] : s->hits) hits.push_back({begin, end});
            o["snippet"] = {{"line", s->line}, {"text", pcTextAsItStands(text)}, {"hits", std::move(hits)}};
        } else {
            o["snippet"] = nullptr;
        }
    }
    // Every string is UTF-8 made above, so the strict writer never refuses one.
    return o.dump();
}

}  // namespace hdrbase
