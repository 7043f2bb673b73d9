// The real terminal through ncursesw: the visible page drawn at the top left,
// keys read as raw bytes and decoded into PC keys.
#include "screenlib/term/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "screenlib/host/cp437.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/running_child.h"
#include "screenlib/host/utf8.h"
#include "screenlib/key_sequences.h"
#include "screenlib/screen.h"
#include "screenlib/term/glyphs.h"
#include "screenlib/term/signals.h"

// term.h defines these as macros over the current terminal; none is used here.
#undef lines
#undef columns

namespace screenlib {

namespace {
// How long the bytes after an Esc may take to come before the Esc is a key of its own.
constexpr double kEscapeWait = 0.025;

bool g_inUse = false;

double monotonicSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// tputs writes through a function of one character; this collects its output.
std::string* g_collect = nullptr;
int collectChar(int c) {
    g_collect->push_back(static_cast<char>(c));
    return c;
}
void appendCapability(std::string& out, const char* name) {
    char* cap = tigetstr(const_cast<char*>(name));
    if (!cap || cap == reinterpret_cast<char*>(-1)) return;
    g_collect = &out;
    tputs(cap, 1, collectChar);
    g_collect = nullptr;
}

[[noreturn]] void cannotStart(const char* why) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why);
    std::exit(static_cast<int>(ExitStatus::CannotStart));
}

// exit() ends a running child too, as an ending signal does.
void restoreAtExit() {
    term::restoreTerminal();
    host::endRunningChild();
}

constexpr const char* kUnusableType = "cannot use this terminal type (TERM)";

// Whether the terminal type is known and can place the cursor anywhere (cup):
// without that, every cell would follow the one before on a single row.
bool canAddressCursor() {
    int found = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &found) != OK) return false;
    const char* cup = tigetstr(const_cast<char*>("cup"));
    const bool usable = cup && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return usable;
}
}  // namespace

struct TerminalBackend::Impl {
    SCREEN* curses = nullptr;
    int inFd = STDIN_FILENO;
    bool utf8 = true;
    bool colours = false;
    bool sixteen = false;

    KeyDecoder decoder;
    double heldSince = -1;  // when the decoder began holding an unfinished sequence

    // What the program last presented.
    bool presented = false;
    Page wanted{};
    int cursorRow = 1;
    int cursorCol = 1;
    std::uint64_t generation = 0;
    int visiblePage = -1;
    // What the terminal shows now; invalid after a resize or the size message.
    Page shown{};
    bool shownValid = false;

    short pairs[16][8] = {};
    int nextPair = 1;

    // Per PC byte: the wide glyph to show, or (where the locale cannot show it)
    // a character of the terminal's line-drawing set.
    wchar_t glyph[256] = {};
    chtype acs[256] = {};

    void initGlyphs();
    void updateRestoreSequence();
    short pairFor(int fg, int bg);
    void putCell(int row, int col, const Cell& cell);
    bool fits() const { return LINES >= kRows && COLS >= kCols; }
    bool applyResize();
    void draw();
    void showSizeMessage();
    void waitUntilFits();
    void redrawIfStale(bool mayBlock);
    void readInput();
    void resolveHeldInput();
};

void TerminalBackend::Impl::initGlyphs() {
    for (int b = 0; b < 256; ++b) {
        const auto wc = static_cast<wchar_t>(utf8::decode(cp437ToUtf8(static_cast<unsigned char>(b))).codePoint);
        if (utf8 || wc < 0x80) {
            glyph[b] = wc;
            continue;
        }
        // A locale that is not UTF-8 may still have the character (é in Latin-1).
        char mb[MB_LEN_MAX];
        std::mbstate_t st{};
        const bool encodable = std::wcrtomb(mb, wc, &st) != static_cast<std::size_t>(-1);
        if (const char letter = term::acsFallback(static_cast<unsigned char>(b)); letter && !encodable) {
            acs[b] = NCURSES_ACS(letter);
            glyph[b] = 0;
        } else {
            glyph[b] = encodable ? wc : static_cast<wchar_t>(term::kStandIn);
        }
    }
}

void TerminalBackend::Impl::updateRestoreSequence() {
    // CAN ends any escape sequence cut off by the signal, then: bottom line,
    // attributes and colours off, cursor shown, the normal screen back.
    std::string seq = "\x18";
    if (char* cup = tigetstr(const_cast<char*>("cup")); cup && cup != reinterpret_cast<char*>(-1)) {
        g_collect = &seq;
        tputs(tiparm(cup, LINES > 0 ? LINES - 1 : 0, 0), 1, collectChar);
        g_collect = nullptr;
    }
    appendCapability(seq, "sgr0");
    appendCapability(seq, "op");
    appendCapability(seq, "cnorm");
    appendCapability(seq, "rmcup");
    term::setRestoreSequence(seq);
}

short TerminalBackend::Impl::pairFor(int fg, int bg) {
    if (!colours) return 0;
    short& p = pairs[fg][bg];
    if (p == 0) {
        if (nextPair >= COLOR_PAIRS) return 0;
        p = static_cast<short>(nextPair++);
        init_pair(p, static_cast<short>(term::terminalForeground(fg, sixteen)),
                  static_cast<short>(term::ansiColor(bg)));
    }
    return p;
}

void TerminalBackend::Impl::putCell(int row, int col, const Cell& cell) {
    const int fg = cell.fg();
    const int bg = cell.bg();
    attr_t attrs = cell.blink() ? A_BLINK : A_NORMAL;
    if (colours) {
        if (!sixteen && fg >= 8) attrs |= A_BOLD;
    } else {
        if (fg >= 8) attrs |= A_BOLD;
        if (bg != 0) attrs |= A_REVERSE;
    }
    const short pair = pairFor(fg, bg);
    if (glyph[cell.ch] == 0) {
        mvaddch(row, col, acs[cell.ch] | attrs | COLOR_PAIR(pair));
        return;
    }
    const wchar_t text[2] = {glyph[cell.ch], 0};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(row, col, &cc);  // ERR at the lower right corner, though the cell is written
}

bool TerminalBackend::Impl::applyResize() {
    if (!term::takeResize()) return false;
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    shownValid = false;
    updateRestoreSequence();
    return true;
}

void TerminalBackend::Impl::draw() {
    if (!shownValid) erase();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (!shownValid || shown[r][c] != wanted[r][c]) putCell(r, c, wanted[r][c]);
    shown = wanted;
    shownValid = true;
    move(cursorRow - 1, cursorCol - 1);
    refresh();
}

void TerminalBackend::Impl::showSizeMessage() {
    const std::string text = "Please enlarge the terminal to " + std::to_string(kCols) + " columns by " +
                             std::to_string(kRows) + " rows (now " + std::to_string(COLS) + "x" +
                             std::to_string(LINES) + ").";
    erase();
    attrset(A_NORMAL);
    // Word-wrapped to the width there is.
    const int width = COLS > 0 ? COLS : 1;
    int row = 0;
    std::size_t pos = 0;
    while (pos < text.size() && row < LINES) {
        std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(width), text.size() - pos);
        if (pos + len < text.size()) {
            const std::size_t blank = text.rfind(' ', pos + len);
            if (blank != std::string::npos && blank > pos) len = blank - pos;
        }
        mvaddnstr(row++, 0, text.c_str() + pos, static_cast<int>(len));
        pos += len;
        while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    refresh();
    shownValid = false;
}

void TerminalBackend::Impl::waitUntilFits() {
    while (!fits()) {
        showSizeMessage();
        pollfd fds[2] = {{inFd, POLLIN, 0}, {term::resizeWakeFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        // Keys typed meanwhile wait in the buffer, as any typed key does.
        if (fds[0].revents) readInput();
        applyResize();
    }
}

void TerminalBackend::Impl::redrawIfStale(bool mayBlock) {
    applyResize();
    if (!presented || shownValid) return;
    if (fits()) draw();
    else if (mayBlock) {
        waitUntilFits();
        draw();
    }
}

void TerminalBackend::Impl::readInput() {
    for (;;) {
        pollfd fd{inFd, POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0) break;
        char buf[4096];
        const ssize_t n = ::read(inFd, buf, sizeof buf);
        if (n > 0) {
            decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // The terminal is gone: the program cannot go on without its keyboard.
        term::restoreTerminal();
        std::raise(SIGHUP);
        std::exit(1);  // SIGHUP was ignored
    }
    if (!decoder.pending()) heldSince = -1;
    else if (heldSince < 0) heldSince = monotonicSeconds();
}

void TerminalBackend::Impl::resolveHeldInput() {
    if (decoder.pending() && monotonicSeconds() - heldSince >= kEscapeWait) {
        decoder.flush();
        heldSince = -1;
    }
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {
    if (g_inUse) throw std::logic_error("one TerminalBackend at a time");
    Impl& t = *impl_;
    // Only the character type follows the user's locale: numbers and names keep the PC's own forms.
    std::setlocale(LC_CTYPE, "");
    t.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!t.utf8) {
        t.decoder = KeyDecoder([](unsigned char byte) -> char32_t {
            const std::wint_t wc = std::btowc(byte);
            return wc == WEOF ? 0 : static_cast<char32_t>(wc);
        });
    }

    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) cannotStart("needs a terminal");
    termios found{};
    if (::tcgetattr(STDIN_FILENO, &found) != 0) cannotStart("cannot read the terminal's settings");
    // Checked before anything is sent or changed, so that the refusal leaves the terminal alone.
    if (!canAddressCursor()) cannotStart(kUnusableType);
    // Before curses starts, so that it leaves the signals to these handlers.
    term::armRestore(STDIN_FILENO, found);
    static bool atExitRegistered = false;
    if (!atExitRegistered) atExitRegistered = std::atexit(restoreAtExit) == 0;

    t.curses = newterm(nullptr, stdout, stdin);
    if (!t.curses) {
        term::disarmRestore();
        cannotStart(kUnusableType);
    }
    g_inUse = true;
    raw();  // every key reaches the program, ^S and ^Q too
    noecho();
    nonl();
    meta(stdscr, TRUE);
    typeahead(-1);  // curses never reads the keyboard: the decoder does
    termios mode{};
    if (::tcgetattr(STDIN_FILENO, &mode) == 0) {
        // Enter is CR, Ctrl-J is LF: no translation of input.
        mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
        // The interrupt key (Ctrl-C) ends the program at once, as the break
        // key did, whatever it is doing: the terminal sends SIGINT, whose
        // handler gives the terminal back and ends a running child. The
        // quit and suspend keys stay keys, for the program and its child.
        mode.c_lflag |= ISIG;
        mode.c_cc[VQUIT] = _POSIX_VDISABLE;
        mode.c_cc[VSUSP] = _POSIX_VDISABLE;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
        def_prog_mode();
    }
    if (has_colors()) {
        start_color();
        t.colours = true;
        t.sixteen = COLORS >= 16;
    }
    curs_set(1);
    t.initGlyphs();
    t.updateRestoreSequence();
    // Until curses has once come back from endwin it sends its output after
    // every cursor move, so that a frame would reach the terminal a row per
    // write. One round trip now, before anything is drawn, leaves it sending
    // a frame in as few writes as its buffer allows.
    endwin();
    refresh();
}

TerminalBackend::~TerminalBackend() {
    Impl& t = *impl_;
    if (!t.curses) return;
    endwin();
    // endwin has sent what gives the screen back; the modes go back exactly as found.
    term::setRestoreSequence("");
    term::restoreTerminal();
    term::disarmRestore();
    delscreen(t.curses);
    t.curses = nullptr;
    g_inUse = false;
}

void TerminalBackend::present(const Screen& screen, int bells) {
    Impl& t = *impl_;
    t.applyResize();
    const bool unchanged = t.presented && t.shownValid && screen.generation() == t.generation &&
                           screen.visiblePage() == t.visiblePage && screen.row() == t.cursorRow &&
                           screen.col() == t.cursorCol;
    if (!unchanged) {
        t.wanted = screen.page(screen.visiblePage());
        t.generation = screen.generation();
        t.visiblePage = screen.visiblePage();
        t.cursorRow = screen.row();
        t.cursorCol = screen.col();
        t.presented = true;
        if (!t.fits()) t.waitUntilFits();
        t.draw();
    }
    // The bells the program rang since the last frame go out with it.
    if (bells > 0) beep();
}

void TerminalBackend::collectKeys(std::deque<Key>& keys) {
    Impl& t = *impl_;
    t.redrawIfStale(false);
    t.readInput();
    t.resolveHeldInput();
    t.decoder.take(keys);
}

bool TerminalBackend::wait(double seconds, int extraFd) {
    Impl& t = *impl_;
    t.redrawIfStale(true);
    if (t.decoder.hasKeys()) return false;
    int timeout = seconds < 0 ? -1 : static_cast<int>(std::ceil(std::min(seconds, 1e6) * 1000.0));
    if (t.decoder.pending()) {
        // Wake when the rest of an escape sequence is overdue, to give the Esc alone.
        const double since = monotonicSeconds() - t.heldSince;
        const int left = std::max(1, static_cast<int>(std::ceil((kEscapeWait - since) * 1000.0)));
        if (timeout < 0 || left < timeout) timeout = left;
    }
    pollfd fds[3] = {{t.inFd, POLLIN, 0}, {term::resizeWakeFd(), POLLIN, 0}, {extraFd, POLLIN, 0}};
    const nfds_t count = extraFd >= 0 ? 3 : 2;
    if (::poll(fds, count, timeout) <= 0) return false;
    if (fds[0].revents) t.readInput();
    if (fds[1].revents) t.redrawIfStale(true);
    return extraFd >= 0 && fds[2].revents != 0;
}

double TerminalBackend::now() { return monotonicSeconds(); }

}  // namespace screenlib
