// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
//
// The example firmware on a simulated ATmega328P (simavr), its two sensors
// worked as a turning roller would work them; what the board prints on its
// serial port goes to standard output, for a check or for
// `reelwise-cli listen -`.
//
//   roller-simulation [--every US] [--reel N] FIRMWARE.elf EDGES...
//
// Each EDGES is a signed number of edges, + forward, - back (20 a turn),
// one edge every US microseconds (1000): `+40 -20` turns the roller twice
// forward and once back. With --reel, a supply reel's sensor on pin 4 gives
// a pulse (low for one edge's time) each time the roller reaches a multiple
// of N edges from its start, either way: a reel whose turn is N events. Edges faster than the serial port takes lines
// (a fast wind) leave lines out, never the last count. The board runs for a tenth of a second first (its start), and for
// 1.5 s after the last edge, long enough for a note of a standing tape.
#include <avr_ioport.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_irq.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t Frequency = 16000000;  // the Uno's crystal, in Hz
constexpr avr_cycle_count_t Millisecond = Frequency / 1000;
constexpr avr_cycle_count_t Microsecond = Frequency / 1000000;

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

    // Runs the board for `cycles` of its clock; false when it stopped.
    bool Run(avr_cycle_count_t cycles)
    {
        const avr_cycle_count_t until = avr->cycle + cycles;
        while (avr->cycle < until) {
            const int state = avr_run(avr);
            if (state == cpu_Done || state == cpu_Crashed)
                return false;
        }
        return true;
    }

    void Read()
    {
        avr_raise_irq(pinA, static_cast<uint32_t>(ForwardReadings[phase][0]));
        avr_raise_irq(pinB, static_cast<uint32_t>(ForwardReadings[phase][1]));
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
        avr_raise_irq(pinReel, 0);
        const bool running = Run(edgeEvery > settle ? edgeEvery - settle : 1);
        avr_raise_irq(pinReel, 1);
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

}  // namespace

int main(int argc, char** argv)
{
    Board board;
    int first = 1;  // the firmware's argument
    while (argc > first + 2 && (std::strcmp(argv[first], "--every") == 0 || std::strcmp(argv[first], "--reel") == 0)) {
        const long value = std::atol(argv[first + 1]);
        if (value < 1) {
            std::fprintf(stderr, "roller-simulation: %s '%s' is no positive number\n", argv[first], argv[first + 1]);
            return 2;
        }
        if (std::strcmp(argv[first], "--every") == 0)
            board.edgeEvery = static_cast<avr_cycle_count_t>(value) * Microsecond;
        else
            board.reelEvery = value;
        first += 2;
    }
    if (argc <= first) {
        std::fprintf(stderr, "Usage: roller-simulation [--every US] [--reel N] FIRMWARE.elf EDGES...\n");
        return 2;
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
    board.pinA = avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 2);
    board.pinB = avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 3);
    board.pinReel = avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 4);
    // The sensors drive their lines from the start: the pull-ups that the
    // firmware turns on do not lift them (both low, the first reading). The
    // reel's line is high between its pulses; without a reel sensor the
    // pull-up keeps it so.
    avr_ioport_external_t sensors{};
    sensors.name = 'D';
    sensors.mask = (1u << 2) | (1u << 3) | (board.reelEvery > 0 ? 1u << 4 : 0u);
    sensors.value = board.reelEvery > 0 ? 1u << 4 : 0u;
    avr_ioctl(board.avr, AVR_IOCTL_IOPORT_SET_EXTERNAL('D'), &sensors);
    board.Read();
    if (board.reelEvery > 0)
        avr_raise_irq(board.pinReel, 1);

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
    std::fwrite(board.printed.data(), 1, board.printed.size(), stdout);
    if (!running) {
        std::fprintf(stderr, "roller-simulation: the board stopped\n");
        return 1;
    }
    return 0;
}
