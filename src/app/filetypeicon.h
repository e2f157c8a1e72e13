#pragma once

#include <QIcon>
#include <QString>

// The small icon of the file's type, chosen by its name alone: the file is
// never opened. Names with the same extension share one icon (of a two-part
// extension such as ".tar.gz" only the last part counts).
QIcon FileTypeIcon(const QString &path);
