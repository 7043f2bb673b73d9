// Texts on their way to the text index, in counted blocks used again: a text
// stays as written however the others around it are let go, by whichever
// threads, and a block is used again only once all of its texts are.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hdrbase/record.h"
#include "hdrbase/text_blocks.h"

namespace {

// Text number n: PC characters of every kind (accented letters, box
// drawing, controls), of sizes from none to several blocks.
std::string pcTextNumber(unsigned n) {
    std::mt19937 gen(n);
    static const std::size_t sizes[] = {0, 1, 15, 700, 4000, 21'845, 65'536, 70'000, 200'000};
    const std::size_t size = n % 5 == 0 ? sizes[gen() % std::size(sizes)] : gen() % 3000;
    std::string text(size, ' ');
    for (char& c : text) c = static_cast<char>(gen() % 4 == 0 ? 0x80 + gen() % 0x80 : 0x20 + gen() % 0x60);
    if (!text.empty()) text[0] = static_cast<char>(n % 32);  // a control character
    return text;
}

struct Taken {
    unsigned n;
    hdrbase::HeldText text;
};

// One writer, four threads that check the texts and let them go after a
// while, in an order of their own: every text reads as written when it is let go.
TEST(TextBlocks, ATextStaysAsWrittenUntilItIsLetGoWhateverTheOthersDo) {
    constexpr unsigned kTexts = 6000;
    constexpr int kThreads = 4;
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::deque<Taken>> queues(kThreads);
    bool ended = false;
    std::vector<unsigned> wrong(kThreads, 0), checked(kThreads, 0);

    std::vector<std::thread> users;
    for (int t = 0; t < kThreads; ++t)
        users.emplace_back([&, t] {
            std::mt19937 gen(static_cast<unsigned>(t));
            std::vector<Taken> holding;  // let go after a while, in random order
            for (;;) {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return ended || !queues[t].empty(); });
                if (queues[t].empty()) break;
                holding.push_back(std::move(queues[t].front()));
                queues[t].pop_front();
                lock.unlock();
                while (holding.size() > 40 || (!holding.empty() && gen() % 3 == 0)) {
                    const std::size_t i = gen() % holding.size();
                    if (holding[i].text.view() != hdrbase::pcTextAsItStands(pcTextNumber(holding[i].n))) ++wrong[t];
                    ++checked[t];
                    holding.erase(holding.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            for (const Taken& h : holding) {
                if (h.text.view() != hdrbase::pcTextAsItStands(pcTextNumber(h.n))) ++wrong[t];
                ++checked[t];
            }
        });
    {
        hdrbase::TextBlocks blocks;
        for (unsigned n = 0; n < kTexts; ++n) {
            Taken taken{n, n % 7 == 0 ? blocks.add(pcTextNumber(n)) : blocks.addPcText(pcTextNumber(n))};
            if (n % 7 == 0) {  // as it stands: check it here
                EXPECT_EQ(taken.text.view(), pcTextNumber(n));
                continue;
            }
            std::lock_guard lock(mutex);
            queues[n % kThreads].push_back(std::move(taken));
            ready.notify_all();
        }
    }
    {
        std::lock_guard lock(mutex);
        ended = true;
        ready.notify_all();
    }
    for (auto& u : users) u.join();
    unsigned all = 0;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrong[t], 0u) << "thread " << t;
        all += checked[t];
    }
    EXPECT_EQ(all, kTexts - (kTexts + 6) / 7);

    // A text moved keeps its bytes; one moved from holds none.
    hdrbase::TextBlocks blocks;
    hdrbase::HeldText a = blocks.add("beans");
    hdrbase::HeldText b = std::move(a);
    EXPECT_FALSE(a.holds());
    EXPECT_EQ(b.view(), "beans");
}

}  // namespace
