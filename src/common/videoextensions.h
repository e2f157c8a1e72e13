#pragma once

// The extensions of the video files the program takes, lower case, without
// dot. The one list behind the Add dialog's filter and a folder's videos; the
// build also reads it for the media types of the desktop entry and the
// metainfo (resources/desktop/video-mime-types.cpp).
inline constexpr const char *kVideoFileExtensions[] = {"mov", "avi", "mpeg", "mpg",  "mp4",  "mkv",
                                                       "asf", "3gp", "flv",  "rm",   "rmvb", "webm",
                                                       "vob", "wmv", "divx", "3gp2", "amv",  "ogv"};
