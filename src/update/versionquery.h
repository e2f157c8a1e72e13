#pragma once

// The version query: one HTTP GET of the version file on the maker's download
// server, and the reading of its answer.
//
// Version file: single-byte text; a zero byte, if any, ends it. Only its first
// 64 KiB are read: a longer answer is cut there, and what was read counts as
// the whole file. Somewhere in it stands the marker "Version=" (case-sensitive;
// only the first one counts), immediately followed by the current version as
// dotted decimal fields, for instance "Version=1.3.0.0". The version ends at
// the first character that is neither a digit nor a dot.
//
// Result texts of QueryVersionFile():
//   the server's version  the version is newer than the program's own
//   ""                    up to date: not newer, no usable marker, or no
//                         answer within the wait
//   "error1"              the server could not be reached (no connection,
//                         name not resolved, refused, TLS failure, bad address)
//   "error2"              it answered, but not with status 200 (redirections
//                         are not followed and count here)

#include <QByteArray>
#include <QString>

// The longest the caller waits for an answer.
constexpr int VersionQueryWaitMs = 8000;

// The address of the version file: the build setting AUDIOLYTH_VERSION_FILE_URL
// unless SetVersionFileUrl() set another; an empty text restores the build's.
QString VersionFileUrl();
void SetVersionFileUrl(const QString &url);

// The product's download page (build setting AUDIOLYTH_PRODUCT_PAGE_URL).
QString ProductPageUrl();

// The version announced in body when it is newer than ownVersion, otherwise
// empty. A marker followed by anything but a dotted number with at least two
// fields counts as no marker.
QString NewerVersionIn(const QByteArray &body, const QString &ownVersion);

// Compares two dotted version numbers field by field as whole numbers of any
// length; missing fields count as 0, and a text that is not a dotted number as
// 0 altogether. Negative, zero or positive as a is older, equal or newer.
int CompareVersions(const QString &a, const QString &b);

// Runs one query against VersionFileUrl() and returns its result text. Waits
// at most maxWaitMs while the event loop keeps every window responsive; the
// network work itself never blocks this thread. A query still unanswered
// when the wait ends is cancelled and its answer never reaches anyone.
// Handlers that run during the wait may start queries of their own: each has
// its own request and result.
QString QueryVersionFile(int maxWaitMs = VersionQueryWaitMs);
