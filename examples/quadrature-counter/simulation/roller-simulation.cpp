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
#include <avr_ioport.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_irq.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

    // Runs the board for `cycles` of its clock; false when it stopped.
    bool Run(avr_cycle_count_t cycles)
    {
        const avr_cycle_count_t until = avr->cycle + cycles;
        while (avr->cycle < until) {
            if (nextSend < sends.size() && avr->cycle >= sends[nextSend].first && avr->cycle >= byteDue)
                SendByte();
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

    // One edge of the disc: one of the two lines changes; at a reel turn
    // the reel's line goes low a moment after it, for the edge's time.
    bool Edge(bool forward)
    {
        phase = (phase + (forward ? 1 : 3)) % 4;
        position += forward ? 1 : -1;
        Read();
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
    if (argc <= first || std::strncmp(argv[first], "--", 2) == 0) {
        std::fprintf(stderr, "Usage: roller-simulation [--every US] [--reel N] [--send MS:LINE]... [--pins FILE] "
                             "[--until MS] FIRMWARE.elf EDGES...\n");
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
