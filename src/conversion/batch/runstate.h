#pragma once

#include <QString>

// The state of one conversion run, owned by the run and shared with its
// encoder: the flags that the window's Stop and close handlers set, and what
// the encoder watch found out about the current file.
struct RunState
{
    bool StopRequested = false;
    bool AppClosing = false;
    QString EncoderError; // why the current file failed; empty: no failure known
    QString DurationText; // the current source's duration as the encoder reported it
};
