// The texts and records of a member on their way from its reading to the
// tables that index them.
//
// A member's reading finds some 1,400 messages a MB of header-dense text, and
// each text lives until the thread that indexes it has taken it: a few MB of
// them are on their way at any time, made on the reading thread and let go on
// others. Made one by one, they would leave the reading thread's heap in
// pieces that grow with the work done (7 MiB more after a GB than after
// 100 MB). So they are written one after another into blocks of 64 KiB, a
// block held by the texts in it and used again, from a shared pool, once the
// last of them is let go: the memory that the texts on their way take is
// that of the blocks they fill, however long the import.
#pragma once

#include <cstddef>
#include <string_view>

namespace hdrbase {

class TextBlock;

// A text in a block, holding the block; moved, never copied. Any thread may
// let it go.
class HeldText {
public:
    HeldText() = default;
    HeldText(HeldText&& other) noexcept : block_(other.block_), text_(other.text_) {
        other.block_ = nullptr;
        other.text_ = {};
    }
    HeldText& operator=(HeldText&& other) noexcept;
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;
    ~HeldText() { release(); }

    std::string_view view() const { return text_; }
    // Holds a text (not one moved from or made empty).
    bool holds() const { return block_ != nullptr; }

private:
    friend class TextBlocks;
    HeldText(TextBlock* block, std::string_view text) : block_(block), text_(text) {}
    void release();

    TextBlock* block_ = nullptr;
    std::string_view text_;
};

// Where one thread writes its texts: the block it fills now.
class TextBlocks {
public:
    TextBlocks() = default;
    ~TextBlocks();
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;

    // `bytes` as they stand.
    HeldText add(std::string_view bytes);
    // PC text as the text index takes it (pcTextAsItStands).
    HeldText addPcText(std::string_view bytes);

private:
    // Room for at least `size` bytes at the end of the current block.
    char* room(std::size_t size);
    HeldText take(std::size_t size);

    TextBlock* current_ = nullptr;  // held by this writer too
};

}  // namespace hdrbase
