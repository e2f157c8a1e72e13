#pragma once

#include <QString>

// The state of the conversion run, shared by the run, the encoder watch and
// the window's Stop and close handlers. One set exists for the program.
struct RunState
{
    bool StopRequested = false;
    bool AppClosing = false;
    QString EncoderError; // why the current file failed; empty: no failure known
    QString DurationText; // the current source's duration as the encoder reported it
};

RunState &TheRunState();
