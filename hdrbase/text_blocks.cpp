// Texts written into shared, counted blocks of 64 KiB that are used again.
#include "hdrbase/text_blocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "hdrbase/record.h"

namespace hdrbase {

namespace {

constexpr std::size_t kBlockBytes = 64u << 10;
// Free blocks kept for use again, at most (the texts on their way fill some
// 8 MiB of blocks); a block beyond that, and one made larger for one long
// text, goes back to the heap.
constexpr std::size_t kKeptBlocks = 256;

}  // namespace

// A block: its count of holders (its texts and its writer), how much of it is
// written, then its bytes.
class TextBlock {
public:
    static TextBlock* make(std::size_t capacity) {
        void* p = ::operator new(sizeof(TextBlock) + capacity);
        return new (p) TextBlock(capacity);
    }
    static void destroy(TextBlock* b) {
        b->~TextBlock();
        ::operator delete(b);
    }

    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    std::size_t capacity() const { return capacity_; }
    std::size_t used = 0;
    std::atomic<std::size_t> holders{0};

private:
    explicit TextBlock(std::size_t capacity) : capacity_(capacity) {}
    std::size_t capacity_;
};

namespace {

// The free blocks of every writer.
class Pool {
public:
    TextBlock* get(std::size_t capacity) {
        if (capacity == kBlockBytes) {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                TextBlock* b = free_.back();
                free_.pop_back();
                return b;
            }
        }
        return TextBlock::make(capacity);
    }
    void put(TextBlock* b) {
        if (b->capacity() == kBlockBytes) {
            b->used = 0;
            std::lock_guard lock(mutex_);
            if (free_.size() < kKeptBlocks) {
                free_.push_back(b);
                return;
            }
        }
        TextBlock::destroy(b);
    }
    ~Pool() {
        for (TextBlock* b : free_) TextBlock::destroy(b);
    }

private:
    std::mutex mutex_;
    std::vector<TextBlock*> free_;
};

Pool& pool() {
    static Pool p;
    return p;
}

void letGo(TextBlock* b) {
    if (b && b->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) pool().put(b);
}

}  // namespace

HeldText& HeldText::operator=(HeldText&& other) noexcept {
    if (this != &other) {
        release();
        block_ = other.block_;
        text_ = other.text_;
        other.block_ = nullptr;
        other.text_ = {};
    }
    return *this;
}

void HeldText::release() {
    letGo(block_);
    block_ = nullptr;
    text_ = {};
}

TextBlocks::~TextBlocks() { letGo(current_); }

char* TextBlocks::room(std::size_t size) {
    if (!current_ || current_->capacity() - current_->used < size) {
        letGo(current_);
        current_ = pool().get(std::max(size, kBlockBytes));
        current_->holders.store(1, std::memory_order_relaxed);
    }
    return current_->bytes() + current_->used;
}

HeldText TextBlocks::take(std::size_t size) {
    const std::string_view text(current_->bytes() + current_->used, size);
    current_->used += size;
    current_->holders.fetch_add(1, std::memory_order_relaxed);
    return HeldText(current_, text);
}

HeldText TextBlocks::add(std::string_view bytes) {
    char* to = room(bytes.size());
    if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    return take(bytes.size());
}

HeldText TextBlocks::addPcText(std::string_view bytes) {
    // The bound where it fits the block; the exact size, found by a pass of
    // its own, for a text that needs a block of its own or the next one.
    std::size_t need = pcTextAsItStandsBound(bytes.size());
    if (!current_ || current_->capacity() - current_->used < need) need = pcTextAsItStandsSize(bytes);
    char* to = room(need);
    return take(pcTextAsItStandsInto(to, bytes));
}

}  // namespace hdrbase
