/*
 * Holds the program's one RunState, created at the first call.
 */
#include "runstate.h"

RunState &TheRunState()
{
    static RunState state;
    return state;
}
