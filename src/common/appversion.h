#pragma once

// The program's own version, as the build set it.

#include <QString>

// The program's own version as "major.minor.release.build".
QString GetAppVersion();
