#pragma once

// The terminal a program's standard streams may go to.

namespace Platform {

// The standard streams a program writes to.
enum class StandardStream {
    Output,
    Error,
};

// Whether the stream goes to a terminal, where a line can be rewritten in place.
bool IsTerminal(StandardStream stream);

} // namespace Platform
