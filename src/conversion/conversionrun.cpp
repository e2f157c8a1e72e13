#include "conversionrun.h"

ConversionRun::ConversionRun(RunHost &host)
    : m_host(host)
{
}

void ConversionRun::execute()
{
}
