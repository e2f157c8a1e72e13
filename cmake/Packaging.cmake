# The Debian package, made by CPack's DEB generator (scripts/package runs it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME audiolyth)
set(CPACK_PACKAGE_VENDOR Corvanel)
set(CPACK_PACKAGE_CONTACT "Corvanel <support@corvanel.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${AUDIOLYTH_PRODUCT_PAGE_URL})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries come from dpkg-shlibdeps. The encoder and Qt's platform plugins are
# loaded at run time, where it cannot see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, qt6-qpa-plugins")
# The synopsis is the project's description; without a long description of
# its own, CPack would insert a placeholder.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Audiolyth extracts the sound of video files into audio files, in batches.
Fill the Job list with videos, pick an output folder and one of eight formats
(MP3, MP2, WAV, WMA, OGG, FLAC, AC3, AAC), set bitrate, sampling rate,
channels and a volume boost if you like, and press Convert. Every file gets a
status in its row: completed, stopped, or the reason it failed.

Videos go into the list with Add, by dropping files or folders on the window,
or by opening them with Audiolyth from the file manager. It runs the FFmpeg
command-line encoder once per file.")
include(CPack)
