#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace reelwise {

// reelwise-cli: the counter from the command line. `arguments` are the
// words after the program's name. Returns the exit status: 0; 1 when the
// counter's own arithmetic fails, `locate` finds nothing, `calibrate` no
// diameter within reach, `verify` a differing row, or the answer cannot be
// written ("cannot write the answer: <reason>" on `err`, nothing for a
// closed pipe); 2 for a usage error (the reason and a hint to --help on
// `err`) and for a log that `verify` cannot read or parse.
// `maxTableRows` is the largest table it writes (a fuzzer keeps it small).
int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           int64_t maxTableRows = 10'000'000);
// The same with standard input, which `verify -` reads.
int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
           int64_t maxTableRows = 10'000'000);

// A cell of RFC 4180 CSV: as it is, or quoted (quotes doubled) where it
// holds a comma, a quote or a line break.
//   CsvCell("1.5") -> 1.5      CsvCell("a,\"b\"") -> "a,""b"""
std::string CsvCell(const std::string& cell);
void AppendCsvCell(std::string& out, const std::string& cell);

}  // namespace reelwise
