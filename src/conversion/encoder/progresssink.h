#pragma once

// Progress in whole seconds of media: of one file, as its encoder reports it.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void setProgressMaximum(int seconds) = 0;
    virtual void setProgressPosition(int seconds) = 0;
};
