// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
//
// The example firmware on a simulated ATmega328P (simavr), its two sensors
// worked as a turning roller would work them; what the board prints on its
// serial port goes to standard output, for a check or for
// `reelwise-cli listen -`.
//
//   roller-simulation [--every US] [--reel N] [--send MS:LINE]... [--pins FILE]
//                     [--until MS] FIRMWARE.elf EDGES...
//
// Each EDGES is a signed number of edges, + forward, - back (20 a turn),
// one edge every US microseconds (1000): `+40 -20` turns the roller twice
// forward and once back. With --reel, a supply reel's sensor on pin 4 gives
// a pulse (low for one edge's time) each time the roller reaches a multiple
// of N edges from its start, either way: a reel whose turn is N events. Edges faster than the serial port takes lines
// (a fast wind) leave lines out, never the last count. The board runs for a tenth of a second first (its start), and for
// 1.5 s after the last edge, long enough for a note of a standing tape.
//
// --send writes LINE and a LF to the board's serial port MS milliseconds
// after its start, a byte at a time at 115200 baud, as the program would
// (`\r` in LINE stands for a CR); it may be given many times, in any
// order. --pins writes each change of the board's key outputs (pins 5 to 9)
// and its LED (pin 13) to FILE, one a line: "MS PIN LEVEL", MS the
// milliseconds since the start to the microsecond ("2100.004 7 1"). --until
// runs the board until MS milliseconds after its start, where that is
// later than 1.5 s after the last edge.
//
//   roller-simulation --pty PATH [--seconds S] [--play N] [--wind N]
//                     [--ramp N] [--transport FILE] FIRMWARE.elf
//
// The board in a deck's loop: its serial port is a pseudo-terminal, PATH a
// link to it, that a program opens as the board's port (`reelwise-cli
// drive PATH ...`), and its key outputs (pins 5 to 9: stop, play, wind
// forward, wind back, pause) work a deck's transport whose motion turns the
// sensors. The deck plays at N events a second (--play, 32: 19.05 cm/s on a
// 37.9 mm roller) and winds at N (--wind, 800), reached at a constant N
// events/s^2 (--ramp, 800); stop brakes to a stand at the same rate (a
// second from a full wind), and a wind the other way brakes first: the transport never turns a
// moving tape round. A momentary key latches its function, as a deck's
// does; on a deck wired for held keys (the `deck` command's HELD) a key's
// release stops it. The outputs' polarity is the one the program's last
// `deck` command set. The board runs at the wall clock's pace, since the
// program waits on it, until SIGINT or SIGTERM, or S seconds (--seconds).
// Each change of the transport goes to FILE (--transport; standard error
// by default), one a line: "MS WALL STATE COUNT", MS the board's
// milliseconds since its start, WALL the Unix time in seconds to the
// millisecond, STATE one of play, forward, back, pause, stop (its key
// pressed, the tape braking) or standing (the tape at a stand), COUNT the
// roller's edges from the start.
#include <avr_ioport.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_irq.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "../RemoteCommands.h"

namespace {

constexpr uint32_t Frequency = 16000000;  // the Uno's crystal, in Hz
constexpr avr_cycle_count_t Millisecond = Frequency / 1000;
constexpr avr_cycle_count_t Microsecond = Frequency / 1000000;
// A byte on the serial line at 115200 baud: a start bit, 8 data bits and a
// stop bit.
constexpr avr_cycle_count_t ByteCycles = Frequency * 10 / 115200;

// The board's outputs that --pins records: the keys and the LED, as the
// Arduino numbers them, on their ports.
struct OutputPin {
    int number;
    char port;
    int bit;
};
constexpr OutputPin OutputPins[] = {{5, 'D', 5}, {6, 'D', 6}, {7, 'D', 7}, {8, 'B', 0}, {9, 'B', 1}, {13, 'B', 5}};

// The sensors' lines, A on pin 2 and B on pin 3 (port D), one quarter of a
// slot apart: forward, the readings (A, B) run 00, 01, 11, 10.
constexpr int ForwardReadings[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// A deck's transport worked by the board's key outputs: the tape's speed in
// events a second (+ forward) runs to its function's at a constant rate,
// so that a tape is braked to a stand before it turns the other way.
class Transport {
public:
    enum Function { Stop, Play, Forward, Back, Pause };  // the keys' order on pins 5 to 9

    double playSpeed = 32;     // events/s: 19.05 cm/s on a 37.9 mm roller
    double windSpeed = 800;    // events/s
    double acceleration = 800; // events/s^2, winding up and braking alike
    avr_t* avr = nullptr;      // the board, for the times of the changes
    FILE* changes = stderr;

    // The program's `deck` command: which level presses a key, and whether
    // a key is held while its function runs. The outputs float until the
    // first one, so no level is a press before it.
    void Wire(bool low, bool held)
    {
        wired_ = true;
        low_ = low;
        held_ = held;
    }

    // A key output's level changed: a press latches its function; on a deck
    // wired for held keys, a release of any but stop ends its function.
    void Level(int key, bool level)
    {
        const bool active = wired_ && level == !low_;
        if (active && !pressed_[key])
            Latch(static_cast<Function>(key));
        else if (!active && pressed_[key] && held_ && key != Stop)
            Latch(Stop);
        pressed_[key] = active;
    }

    // The tape's motion over `seconds`.
    void Step(double seconds)
    {
        const double target = Target();
        const double before = speed_;
        if (speed_ < target)
            speed_ = std::min(target, speed_ + acceleration * seconds);
        else
            speed_ = std::max(target, speed_ - acceleration * seconds);
        travel_ += (before + speed_) / 2 * seconds;
        if (speed_ != 0) {
            standing_ = false;
        } else if (!standing_) {
            standing_ = true;
            Note("standing");
        }
    }

    // The edges the tape has moved from the start, to the nearest.
    long Edges() const { return std::lround(travel_); }

private:
    double Target() const
    {
        switch (function_) {
        case Play:
            return playSpeed;
        case Forward:
            return windSpeed;
        case Back:
            return -windSpeed;
        default:
            return 0;
        }
    }

    void Latch(Function function)
    {
        if (function == function_)
            return;
        function_ = function;
        static const char* const names[] = {"stop", "play", "forward", "back", "pause"};
        Note(names[function]);
    }

    void Note(const char* state) const
    {
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        const avr_cycle_count_t cycle = avr->cycle;
        std::fprintf(changes, "%llu.%03llu %lld.%03ld %s %ld\n",
                     static_cast<unsigned long long>(cycle / (Frequency / 1000)),
                     static_cast<unsigned long long>(cycle % (Frequency / 1000) / (Frequency / 1000000)),
                     static_cast<long long>(wall.tv_sec), wall.tv_nsec / 1000000, state, Edges());
        std::fflush(changes);
    }

    Function function_ = Stop;
    double speed_ = 0;
    double travel_ = 0;  // events from the start
    bool standing_ = true;
    bool wired_ = false;
    bool low_ = false;
    bool held_ = false;
    bool pressed_[5] = {};
};

struct Board {
    avr_t* avr = nullptr;
    avr_irq_t* pinA = nullptr;
    avr_irq_t* pinB = nullptr;
    avr_irq_t* pinReel = nullptr;
    int phase = 0;  // the place in ForwardReadings
    long position = 0;   // edges from the start
    long reelEvery = 0;  // edges a reel turn; 0: no reel sensor
    avr_cycle_count_t edgeEvery = Millisecond;
    std::string printed;
    // The lines to send, by their time (cycles from the start), in order;
    // the next byte to send and when it may go.
    std::vector<std::pair<avr_cycle_count_t, std::string>> sends;
    size_t nextSend = 0;
    size_t nextByte = 0;
    avr_cycle_count_t byteDue = 0;
    avr_irq_t* serialInput = nullptr;
    FILE* pins = nullptr;
    // In a deck's loop: the program's bytes not yet sent to the board, read
    // into lines for the `deck` commands that wire the transport's keys.
    std::string portInput;
    size_t portInputAt = 0;
    remote::LineReader portLines;
    Transport* transport = nullptr;

    // Runs the board for `cycles` of its clock; false when it stopped.
    bool Run(avr_cycle_count_t cycles)
    {
        const avr_cycle_count_t until = avr->cycle + cycles;
        while (avr->cycle < until) {
            if (nextSend < sends.size() && avr->cycle >= sends[nextSend].first && avr->cycle >= byteDue)
                SendByte();
            else if (portInputAt < portInput.size() && avr->cycle >= byteDue)
                SendPortByte();
            const int state = avr_run(avr);
            if (state == cpu_Done || state == cpu_Crashed)
                return false;
        }
        return true;
    }

    // One byte of the line due, no sooner than the one before has gone.
    void SendByte()
    {
        const std::string& line = sends[nextSend].second;
        avr_raise_irq(serialInput, static_cast<uint8_t>(line[nextByte]));
        byteDue = avr->cycle + ByteCycles;
        if (++nextByte == line.size()) {
            ++nextSend;
            nextByte = 0;
        }
    }

    // The program's next byte, at the serial line's pace; a `deck` command
    // that the board takes sets the transport's wiring.
    void SendPortByte()
    {
        const char byte = portInput[portInputAt++];
        avr_raise_irq(serialInput, static_cast<uint8_t>(byte));
        byteDue = avr->cycle + ByteCycles;
        remote::Command command;
        if (portLines.Take(byte) && remote::Parse(portLines.Text(), portLines.Length(), command) &&
            command.answer == remote::Answer::Ok && command.verb == remote::Verb::Deck)
            transport->Wire(command.value[1] == 1, command.value[2] == 1);
    }

    // The port D lines that the sensors drive, and their levels.
    uint8_t sensedMask = 0;
    uint8_t sensedLevels = 0;

    // A sensor drives its line (pin `bit` of port D) to `level`. simavr
    // sets an input line to its "external" level whenever the firmware
    // writes its port (the keys on pins 5 to 7 share port D), so that level
    // follows the sensor's: a board's write to its own outputs does not
    // move a line that a sensor drives.
    void Drive(avr_irq_t* line, int bit, bool level)
    {
        const auto bitMask = static_cast<uint8_t>(1u << bit);
        sensedLevels = static_cast<uint8_t>(level ? sensedLevels | bitMask : sensedLevels & ~bitMask);
        avr_ioport_external_t lines{};
        lines.name = 'D';
        lines.mask = sensedMask;
        lines.value = sensedLevels;
        avr_ioctl(avr, AVR_IOCTL_IOPORT_SET_EXTERNAL('D'), &lines);
        avr_raise_irq(line, level ? 1 : 0);
    }

    void Read()
    {
        Drive(pinA, 2, ForwardReadings[phase][0] != 0);
        Drive(pinB, 3, ForwardReadings[phase][1] != 0);
    }

    // The disc turns by one edge: one of the two lines changes.
    void Turn(bool forward)
    {
        phase = (phase + (forward ? 1 : 3)) % 4;
        position += forward ? 1 : -1;
        Read();
    }

    // One edge of the disc, and its time; at a reel turn the reel's line
    // goes low a moment after it, for the edge's time.
    bool Edge(bool forward)
    {
        Turn(forward);
        if (reelEvery == 0 || position % reelEvery != 0)
            return Run(edgeEvery);
        const avr_cycle_count_t settle = 20 * Microsecond;
        if (!Run(settle))
            return false;
        Drive(pinReel, 4, false);
        const bool running = Run(edgeEvery > settle ? edgeEvery - settle : 1);
        Drive(pinReel, 4, true);
        return running;
    }
};

// simavr's own messages go to standard error: standard output is the board's.
void LogToStandardError(avr_t*, const int, const char* format, va_list arguments)
{
    std::vfprintf(stderr, format, arguments);
}

void OnSerialByte(avr_irq_t*, uint32_t value, void* param)
{
    static_cast<Board*>(param)->printed.push_back(static_cast<char>(value));
}

struct PinWatch {
    Board* board;
    int number;
};

void OnPin(avr_irq_t*, uint32_t value, void* param)
{
    const auto* watch = static_cast<const PinWatch*>(param);
    const avr_cycle_count_t cycle = watch->board->avr->cycle;
    std::fprintf(watch->board->pins, "%llu.%03llu %d %u\n", static_cast<unsigned long long>(cycle / Millisecond),
                 static_cast<unsigned long long>(cycle % Millisecond / Microsecond), watch->number, value & 1u);
}

struct KeyWatch {
    Transport* transport;
    int key;
};

void OnKey(avr_irq_t*, uint32_t value, void* param)
{
    const auto* watch = static_cast<const KeyWatch*>(param);
    watch->transport->Level(watch->key, (value & 1u) != 0);
}

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int)
{
    stopSignal = 1;
}

// The board's end of a pseudo-terminal, `link` a symbolic link to the
// program's end; -1 with a message where there is none. The program's end
// stays open here too, so that a program closing it leaves the board's end
// working for the next one (a board's port outlives a program's use of it).
int OpenPort(const char* link, int& programEnd)
{
    const int board = posix_openpt(O_RDWR | O_NOCTTY);
    if (board < 0 || grantpt(board) != 0 || unlockpt(board) != 0 || ptsname(board) == nullptr) {
        std::fprintf(stderr, "roller-simulation: cannot make a pseudo-terminal: %s\n", std::strerror(errno));
        return -1;
    }
    const std::string path = ptsname(board);
    programEnd = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios raw{};
    if (programEnd < 0 || tcgetattr(programEnd, &raw) != 0) {
        std::fprintf(stderr, "roller-simulation: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return -1;
    }
    cfmakeraw(&raw);
    tcsetattr(programEnd, TCSANOW, &raw);
    fcntl(board, F_SETFL, fcntl(board, F_GETFL) | O_NONBLOCK);
    // Only a link of an earlier run is replaced, never a file of the user's.
    struct stat existing{};
    if (lstat(link, &existing) == 0 && S_ISLNK(existing.st_mode))
        unlink(link);
    if (symlink(path.c_str(), link) != 0) {
        std::fprintf(stderr, "roller-simulation: cannot make the link %s: %s\n", link, std::strerror(errno));
        return -1;
    }
    return board;
}

// The board in the deck's loop until a signal or `limit` cycles (0: none):
// a tenth of a millisecond of the board at a time, the transport's motion
// turning the sensors between, and the board's time kept to the wall
// clock's. A board that falls behind (a busy machine) is not hurried after:
// a burst of the board's time would show the program a tape faster than the
// deck's, so its lag is let go of, and added to `slipped`. False where the
// board stopped.
bool RunDeck(Board& board, Transport& transport, int port, avr_cycle_count_t limit, std::chrono::milliseconds& slipped)
{
    using Clock = std::chrono::steady_clock;
    constexpr avr_cycle_count_t Slice = 100 * Microsecond;
    constexpr std::chrono::milliseconds Behind{20};
    Clock::time_point start = Clock::now();
    const avr_cycle_count_t first = board.avr->cycle;
    while (stopSignal == 0 && (limit == 0 || board.avr->cycle - first < limit)) {
        char bytes[256];
        const ssize_t got = ::read(port, bytes, sizeof bytes);
        if (got > 0) {
            if (board.portInputAt == board.portInput.size()) {
                board.portInput.clear();
                board.portInputAt = 0;
            }
            board.portInput.append(bytes, static_cast<size_t>(got));
        }
        for (int slice = 0; slice < 10; ++slice) {
            transport.Step(static_cast<double>(Slice) / Frequency);
            // At most one edge a slice (10000 a second), so that the board
            // sees each; a tape ahead of the disc catches up in the next.
            const long edges = transport.Edges();
            if (edges != board.position)
                board.Turn(edges > board.position);
            if (!board.Run(Slice))
                return false;
        }
        // What the board printed, as far as the terminal takes it: with no
        // program reading, a full terminal drops the rest, as a board's
        // port does.
        if (!board.printed.empty()) {
            const ssize_t written = ::write(port, board.printed.data(), board.printed.size());
            if (written > 0)
                board.printed.erase(0, static_cast<size_t>(written));
            else if (errno == EAGAIN)
                board.printed.clear();
        }
        const auto boardTime = std::chrono::microseconds((board.avr->cycle - first) / Microsecond);
        const auto ahead = std::chrono::duration_cast<std::chrono::milliseconds>(boardTime - (Clock::now() - start));
        if (ahead.count() > 0) {
            pollfd wait{port, POLLIN, 0};
            poll(&wait, 1, static_cast<int>(ahead.count()));
        } else if (ahead < -Behind) {
            start -= ahead;
            slipped -= ahead;
        }
    }
    return true;
}

// "MS:LINE" as a line to send: false where MS is no number.
bool ReadSend(const char* option, Board& board)
{
    char* end = nullptr;
    const long ms = std::strtol(option, &end, 10);
    if (end == option || *end != ':' || ms < 0)
        return false;
    std::string line;
    for (const char* at = end + 1; *at != '\0'; ++at) {
        if (at[0] == '\\' && at[1] == 'r') {
            line.push_back('\r');
            ++at;
        } else {
            line.push_back(*at);
        }
    }
    line.push_back('\n');
    board.sends.emplace_back(static_cast<avr_cycle_count_t>(ms) * Millisecond, line);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Board board;
    const char* pinsFile = nullptr;
    avr_cycle_count_t runUntil = 0;
    Transport transport;
    const char* portLink = nullptr;   // --pty: the board in a deck's loop
    const char* changesFile = nullptr;
    avr_cycle_count_t deckLimit = 0;
    int first = 1;  // the firmware's argument
    while (argc > first + 2 && std::strncmp(argv[first], "--", 2) == 0) {
        const char* option = argv[first];
        const char* text = argv[first + 1];
        if (std::strcmp(option, "--send") == 0) {
            if (!ReadSend(text, board)) {
                std::fprintf(stderr, "roller-simulation: --send '%s' is no MS:LINE\n", text);
                return 2;
            }
        } else if (std::strcmp(option, "--pins") == 0) {
            pinsFile = text;
        } else if (std::strcmp(option, "--pty") == 0) {
            portLink = text;
        } else if (std::strcmp(option, "--transport") == 0) {
            changesFile = text;
        } else if (std::strcmp(option, "--seconds") == 0 || std::strcmp(option, "--play") == 0 ||
                   std::strcmp(option, "--wind") == 0 || std::strcmp(option, "--ramp") == 0) {
            char* end = nullptr;
            const double value = std::strtod(text, &end);
            if (end == text || *end != '\0' || !(value > 0 && value <= 1e6)) {
                std::fprintf(stderr, "roller-simulation: %s '%s' is no positive number up to a million\n", option,
                             text);
                return 2;
            }
            if (std::strcmp(option, "--seconds") == 0)
                deckLimit = static_cast<avr_cycle_count_t>(value * Frequency);
            else if (std::strcmp(option, "--play") == 0)
                transport.playSpeed = value;
            else if (std::strcmp(option, "--ramp") == 0)
                transport.acceleration = value;
            else
                transport.windSpeed = value;
        } else if (std::strcmp(option, "--every") == 0 || std::strcmp(option, "--reel") == 0 ||
                   std::strcmp(option, "--until") == 0) {
            const long value = std::atol(text);
            if (value < 1) {
                std::fprintf(stderr, "roller-simulation: %s '%s' is no positive number\n", option, text);
                return 2;
            }
            if (std::strcmp(option, "--every") == 0)
                board.edgeEvery = static_cast<avr_cycle_count_t>(value) * Microsecond;
            else if (std::strcmp(option, "--reel") == 0)
                board.reelEvery = value;
            else
                runUntil = static_cast<avr_cycle_count_t>(value) * Millisecond;
        } else {
            break;
        }
        first += 2;
    }
    if (argc <= first || std::strncmp(argv[first], "--", 2) == 0 || (portLink != nullptr && argc != first + 1)) {
        std::fprintf(stderr, "Usage: roller-simulation [--every US] [--reel N] [--send MS:LINE]... [--pins FILE] "
                             "[--until MS] FIRMWARE.elf EDGES...\n"
                             "       roller-simulation --pty PATH [--seconds S] [--play N] [--wind N] "
                             "[--ramp N] [--transport FILE] FIRMWARE.elf\n");
        return 2;
    }
    // Sent in the order of their times, those of one time as given.
    std::stable_sort(board.sends.begin(), board.sends.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (pinsFile != nullptr) {
        board.pins = std::fopen(pinsFile, "w");
        if (board.pins == nullptr) {
            std::fprintf(stderr, "roller-simulation: cannot write %s\n", pinsFile);
            return 1;
        }
    }
    if (changesFile != nullptr) {
        transport.changes = std::fopen(changesFile, "w");
        if (transport.changes == nullptr) {
            std::fprintf(stderr, "roller-simulation: cannot write %s\n", changesFile);
            return 1;
        }
    }
    avr_global_logger_set(LogToStandardError);
    elf_firmware_t firmware{};
    if (elf_read_firmware(argv[first], &firmware) != 0) {
        std::fprintf(stderr, "roller-simulation: cannot read %s\n", argv[first]);
        return 1;
    }
    std::strcpy(firmware.mmcu, "atmega328p");
    firmware.frequency = Frequency;
    board.avr = avr_make_mcu_by_name(firmware.mmcu);
    if (board.avr == nullptr || avr_init(board.avr) != 0)
        return 1;
    avr_load_firmware(board.avr, &firmware);
    // The board's serial output, byte by byte, here rather than on simavr's
    // own console.
    uint32_t flags = 0;
    avr_ioctl(board.avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~static_cast<uint32_t>(AVR_UART_FLAG_STDIO);
    avr_ioctl(board.avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    avr_irq_register_notify(avr_io_getirq(board.avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), OnSerialByte,
                            &board);
    board.serialInput = avr_io_getirq(board.avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    std::vector<PinWatch> watches;
    watches.reserve(std::size(OutputPins));
    for (const OutputPin& pin : OutputPins) {
        watches.push_back({&board, pin.number});
        if (board.pins != nullptr)
            avr_irq_register_notify(avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ(pin.port), pin.bit), OnPin,
                                    &watches.back());
    }
    // In the deck's loop the keys (the first five outputs) work the transport.
    std::vector<KeyWatch> keys;
    keys.reserve(5);
    transport.avr = board.avr;
    board.transport = &transport;
    for (int key = 0; portLink != nullptr && key < 5; ++key) {
        keys.push_back({&transport, key});
        avr_irq_register_notify(avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ(OutputPins[key].port),
                                              OutputPins[key].bit),
                                OnKey, &keys.back());
    }
    board.pinA = avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 2);
    board.pinB = avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 3);
    board.pinReel = avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 4);
    // The sensors drive their lines from the start: the pull-ups that the
    // firmware turns on do not lift them (both low, the first reading). The
    // reel's line is high between its pulses; without a reel sensor the
    // pull-up keeps it so.
    board.sensedMask = static_cast<uint8_t>((1u << 2) | (1u << 3) | (board.reelEvery > 0 ? 1u << 4 : 0u));
    board.Read();
    if (board.reelEvery > 0)
        board.Drive(board.pinReel, 4, true);

    if (portLink != nullptr) {
        // The board's start, then the roller rocked by an edge back and
        // forth (the count goes to -1 and back to 0 before a program opens
        // the port, which drops what came before): simavr runs the board
        // some five times slower until pin 2's line has first changed after
        // the firmware's start, and in the deck's loop the board must keep
        // up with the wall clock while the tape stands.
        if (!board.Run(100 * Millisecond))
            return 1;
        board.Turn(false);
        if (!board.Run(Millisecond))
            return 1;
        board.Turn(true);
        if (!board.Run(Millisecond))
            return 1;
        int programEnd = -1;
        const int port = OpenPort(portLink, programEnd);
        if (port < 0)
            return 1;
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
        std::chrono::milliseconds slipped{0};
        const bool ran = RunDeck(board, transport, port, deckLimit, slipped);
        if (slipped.count() > 0)
            std::fprintf(stderr, "roller-simulation: the board fell %lld ms behind the wall clock in all\n",
                         static_cast<long long>(slipped.count()));
        unlink(portLink);
        close(programEnd);
        close(port);
        if (board.pins != nullptr)
            std::fclose(board.pins);
        if (transport.changes != stderr)
            std::fclose(transport.changes);
        if (!ran) {
            std::fprintf(stderr, "roller-simulation: the board stopped\n");
            return 1;
        }
        return 0;
    }
    bool running = board.Run(100 * Millisecond);
    for (int i = first + 1; running && i < argc; ++i) {
        char* end = nullptr;
        const long edges = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0') {
            std::fprintf(stderr, "roller-simulation: '%s' is no number of edges\n", argv[i]);
            return 2;
        }
        for (long edge = 0; running && edge < std::labs(edges); ++edge)
            running = board.Edge(edges > 0);
    }
    running = running && board.Run(1500 * Millisecond);
    if (running && board.avr->cycle < runUntil)
        running = board.Run(runUntil - board.avr->cycle);
    if (board.pins != nullptr && std::fclose(board.pins) != 0) {
        std::fprintf(stderr, "roller-simulation: cannot write %s\n", pinsFile);
        return 1;
    }
    std::fwrite(board.printed.data(), 1, board.printed.size(), stdout);
    if (!running) {
        std::fprintf(stderr, "roller-simulation: the board stopped\n");
        return 1;
    }
    return 0;
}
