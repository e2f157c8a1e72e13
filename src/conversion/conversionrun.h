#pragma once

// One batch: walks the Job list from the top, runs the encoder for each file,
// leaves a final status in every row it reached, then performs the
// end-of-batch steps. Runs on the window thread; every wait keeps the windows
// responsive, so Stop and closing arrive through TheRunState() meanwhile.

#include "runhost.h"

class ConversionRun
{
public:
    explicit ConversionRun(RunHost &host);

    // The Convert button: returns when the batch is over.
    void execute();

    // True from the moment both start checks have passed until execute() returns.
    bool isRunning() const { return m_running; }

private:
    RunHost &m_host;
    bool m_running = false;
};
