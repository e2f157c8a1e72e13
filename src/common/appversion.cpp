/*
 * Joins four build-time constants with dots.
 */
#include "common/appversion.h"

#include "buildconfig.h"

QString GetAppVersion()
{
    // Each arg() fills the lowest-numbered marker left, so call order matters.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(AUDIOLYTH_VERSION_MAJOR)
        .arg(AUDIOLYTH_VERSION_MINOR)
        .arg(AUDIOLYTH_VERSION_PATCH)
        .arg(AUDIOLYTH_VERSION_TWEAK);
}
