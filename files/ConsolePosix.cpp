// The console of Linux, macOS and the BSDs: bytes as they are.
#include "files/Console.h"

namespace reelwise {

void StandardOutputAsBytes() {}

}  // namespace reelwise
