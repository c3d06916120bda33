// The console of Windows.
#include "files/Console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace reelwise {

void StandardOutputAsBytes()
{
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

}  // namespace reelwise
