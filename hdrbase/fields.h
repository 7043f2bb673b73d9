// The fields of a header record, each written once: its name in queries and
// sorts, its entry in the record, its column of the full-text index, its kind
// and whether results sort by it. The database's tables, the import's insert,
// the query language, the sort option and the help are all made from here.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "messages/header_record.h"

namespace hdrbase {

enum class FieldKind {
    Text,    // words and phrases, through the full-text index
    Number,  // compared as a whole number, in its own column
    Date,    // a day (YYYYMMDD) read from the entry, in its own column
};

struct Field {
    std::string_view name;         // field:term in a query, --sort=name
    messages::RecordEntry entry;  // columns (counted from 1) and width in the record
    std::string_view textColumn;   // the full-text index column free words look in; empty for none
    FieldKind kind;
    std::string_view valueColumn;  // Number and Date: the column of table `header` holding the value
    bool sortable;
};

// The nine entries in record order. Named after what they hold in both reader
// layouts: the board (BlueWave: "NA"), the date and time, the message number,
// who wrote it, to whom, the subject, the third-line tail (the reply number or
// flags; BlueWave: "NA") and the area or conference. The index's column names
// and order, and the value columns, are those of the database's format 1.
inline constexpr std::array<Field, 9> kFields = {{
    {"file", messages::record::kUniqueName, "file", FieldKind::Text, "", true},
    {"bbs", messages::record::kBbs, "bbs", FieldKind::Text, "", false},
    {"date", messages::record::kDate, "date", FieldKind::Date, "day", true},
    {"number", messages::record::kNumber, "", FieldKind::Number, "num", true},
    {"from", messages::record::kFrom, "sender", FieldKind::Text, "", true},
    {"to", messages::record::kTo, "recipient", FieldKind::Text, "", false},
    {"subject", messages::record::kSubject, "subject", FieldKind::Text, "", true},
    {"flags", messages::record::kTail, "flags", FieldKind::Text, "", false},
    {"area", messages::record::kArea, "area", FieldKind::Text, "", true},
}};

inline constexpr std::size_t kFile = 0, kBbs = 1, kDate = 2, kNumber = 3, kFrom = 4, kSubject = 6, kTail = 7, kArea = 8;

// The field of that name (lower case), or null.
const Field* findField(std::string_view name);

// The position of a field in kFields.
std::size_t fieldIndex(const Field& f);

// The names of the fields, in record order, with `separator` between them.
std::string fieldNames(std::string_view separator);

// The value columns, numbers before dates as the first format laid them out.
template <typename F>
void forEachValueField(F&& f) {
    for (FieldKind kind : {FieldKind::Number, FieldKind::Date})
        for (const Field& field : kFields)
            if (field.kind == kind) f(field);
}

}  // namespace hdrbase
