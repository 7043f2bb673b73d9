// Looking up the fields of a header record.
#include "hdrbase/fields.h"

namespace hdrbase {

const Field* findField(std::string_view name) {
    for (const Field& f : kFields)
        if (f.name == name) return &f;
    return nullptr;
}

std::size_t fieldIndex(const Field& f) { return static_cast<std::size_t>(&f - kFields.data()); }

std::string fieldNames(std::string_view separator) {
    std::string out;
    for (const Field& f : kFields) {
        if (!out.empty()) out += separator;
        out += f.name;
    }
    return out;
}

}  // namespace hdrbase
