// The list's rows read a page at a time, and the marks.
#include "postview/rows.h"

#include <algorithm>

namespace postview {

QueryRows::QueryRows(hdrbase::Database& db, hdrbase::Condition c, hdrbase::Sort sort)
    : db_(db), c_(std::move(c)), sort_(sort), total_(db_.count(c_)) {}

const std::string& QueryRows::record(std::int64_t i) {
    if (i < first_ || i >= first_ + static_cast<std::int64_t>(held_.size())) {
        first_ = std::max<std::int64_t>(0, i - kPage);
        held_ = db_.page(c_, sort_, first_, 3 * kPage, total_);
    }
    const auto at = static_cast<std::size_t>(i - first_);
    // Records are never taken out of the database; a shorter page means it was replaced meanwhile.
    if (i < first_ || at >= held_.size())
        throw hdrbase::Failure("cannot read the list again", "the database holds fewer matches than it counted");
    return held_[at];
}

void Marks::toggle(const std::string& record) {
    if (!toggled_.erase(record)) toggled_.insert(record);
}

}  // namespace postview
