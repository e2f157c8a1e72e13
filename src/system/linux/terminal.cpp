/*
 * Asks isatty about descriptor 1 for Output and descriptor 2 otherwise.
 */
#include "system/terminal.h"

#include <unistd.h>

namespace Platform {

bool IsTerminal(StandardStream stream)
{
    return ::isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

} // namespace Platform
