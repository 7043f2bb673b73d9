// What a list screen shows: the matches of a query read a page at a time from
// the database, or a thread held whole; and the marks set on its messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "hdrbase/database.h"
#include "hdrbase/query.h"
#include "hdrbase/threads.h"

namespace postview {

// The rows of a list, by position counted from 0.
class Rows {
public:
    virtual ~Rows() = default;
    virtual std::int64_t size() const = 0;
    // The record at `i` (0 <= i < size()); good until the next call.
    virtual const std::string& record(std::int64_t i) = 0;
    // How far the row is indented (a thread's depth), 0 in a plain list.
    virtual int depth(std::int64_t) const { return 0; }
};

// The matches of a query in a sort order. Holds only the rows about the
// place shown: a row outside them reads them anew from the database, the
// page it lies in and one on either side.
class QueryRows final : public Rows {
public:
    QueryRows(hdrbase::Database& db, hdrbase::Condition c, hdrbase::Sort sort);
    std::int64_t size() const override { return total_; }
    const std::string& record(std::int64_t i) override;
    hdrbase::Sort sort() const { return sort_; }
    const hdrbase::Condition& condition() const { return c_; }

    static constexpr std::int64_t kPage = 20;

private:
    hdrbase::Database& db_;
    hdrbase::Condition c_;
    hdrbase::Sort sort_;
    std::int64_t total_ = 0;
    std::int64_t first_ = 0;  // the position of held_[0]
    std::vector<std::string> held_;
};

// A thread as threadOf draws it.
class ThreadRows final : public Rows {
public:
    explicit ThreadRows(std::vector<hdrbase::ThreadLine> lines) : lines_(std::move(lines)) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(lines_.size()); }
    const std::string& record(std::int64_t i) override { return lines_.at(static_cast<std::size_t>(i)).record; }
    int depth(std::int64_t i) const override { return lines_.at(static_cast<std::size_t>(i)).depth; }

private:
    std::vector<hdrbase::ThreadLine> lines_;
};

// The marked messages, by their records. "Every match" is kept as a flag
// with the exceptions beside it, so that marking a million matches holds none.
class Marks {
public:
    bool has(const std::string& record) const { return all_ != (toggled_.count(record) > 0); }
    void toggle(const std::string& record);
    void markAll() {
        all_ = true;
        toggled_.clear();
    }
    void clear() {
        all_ = false;
        toggled_.clear();
    }
    bool any() const { return all_ || !toggled_.empty(); }
    // How many are marked of a list of `matches` whose every record is a match.
    std::int64_t count(std::int64_t matches) const {
        const auto n = static_cast<std::int64_t>(toggled_.size());
        return all_ ? std::max<std::int64_t>(0, matches - n) : n;
    }
    bool all() const { return all_; }
    const std::set<std::string>& toggled() const { return toggled_; }

private:
    bool all_ = false;
    std::set<std::string> toggled_;
};

}  // namespace postview
