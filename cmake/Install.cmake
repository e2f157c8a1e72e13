# The installed layout (cmake --install, and the Debian package):
#   <prefix>/lib/audiolyth/     the program folder: the executable, Langs/,
#                               sound/ (and an ffmpeg/ that a packager puts there)
#   <prefix>/bin/audiolyth      a relative symbolic link to the executable; the
#                               program finds its folder through it, since the
#                               kernel resolves the link for the running process
#   <prefix>/share/...          desktop entry, metainfo, icons, manual page and
#                               documentation
# The program folder is set literally: on Debian CMAKE_INSTALL_LIBDIR is the
# multiarch folder, which is meant for shared libraries.

include(GNUInstallDirs)
# The default documentation folder (CMAKE_INSTALL_DOCDIR) carries the
# project's capitalised name, which Debian's checks reject.
set(AUDIOLYTH_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/audiolyth)
set(AUDIOLYTH_PROGRAM_DIR lib/audiolyth)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The day of this version's release, for the metainfo and the changelog.
set(AUDIOLYTH_RELEASE_DATE 2026-12-16)
set(AUDIOLYTH_SCREENSHOT_URL "${AUDIOLYTH_PRODUCT_PAGE_URL}screenshot.png" CACHE STRING
    "Where the published copy of docs/screenshot.png is, for the metainfo")

set(generated ${CMAKE_BINARY_DIR}/install-files)
file(MAKE_DIRECTORY ${generated})

install(TARGETS audiolyth RUNTIME DESTINATION ${AUDIOLYTH_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Langs DESTINATION ${AUDIOLYTH_PROGRAM_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/sound/success.wav DESTINATION ${AUDIOLYTH_PROGRAM_DIR}/sound)

file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${AUDIOLYTH_PROGRAM_DIR}/audiolyth)
file(CREATE_LINK ${link_target} ${generated}/audiolyth SYMBOLIC)
install(FILES ${generated}/audiolyth DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry and the metainfo list the media types of the program's own
# video extensions (src/app/videoextensions.h), looked up at build time.
add_executable(video_mime_types ${CMAKE_SOURCE_DIR}/resources/desktop/video-mime-types.cpp)
target_include_directories(video_mime_types PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(video_mime_types PRIVATE Qt6::Core)
audiolyth_target_warnings(video_mime_types)
set_target_properties(video_mime_types PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(desktop_file ${generated}/${AUDIOLYTH_APP_ID}.desktop)
set(metainfo_file ${generated}/${AUDIOLYTH_APP_ID}.metainfo.xml)
add_custom_command(
    OUTPUT ${desktop_file} ${metainfo_file}
    COMMAND video_mime_types ${generated}/video-mime-types.txt
    COMMAND ${CMAKE_COMMAND}
        -DMIME_TYPES=${generated}/video-mime-types.txt
        -DTEMPLATES=${CMAKE_SOURCE_DIR}/resources/desktop/${AUDIOLYTH_APP_ID}.desktop.in|${CMAKE_SOURCE_DIR}/resources/desktop/${AUDIOLYTH_APP_ID}.metainfo.xml.in
        -DOUTPUTS=${desktop_file}|${metainfo_file}
        -DAUDIOLYTH_APP_ID=${AUDIOLYTH_APP_ID}
        -DPROJECT_VERSION=${PROJECT_VERSION}
        -DAUDIOLYTH_PRODUCT_PAGE_URL=${AUDIOLYTH_PRODUCT_PAGE_URL}
        -DAUDIOLYTH_SCREENSHOT_URL=${AUDIOLYTH_SCREENSHOT_URL}
        -DAUDIOLYTH_RELEASE_DATE=${AUDIOLYTH_RELEASE_DATE}
        -P ${CMAKE_SOURCE_DIR}/cmake/ConfigureDesktopFiles.cmake
    DEPENDS video_mime_types ${CMAKE_SOURCE_DIR}/cmake/ConfigureDesktopFiles.cmake
        ${CMAKE_SOURCE_DIR}/resources/desktop/${AUDIOLYTH_APP_ID}.desktop.in
        ${CMAKE_SOURCE_DIR}/resources/desktop/${AUDIOLYTH_APP_ID}.metainfo.xml.in
    VERBATIM)

# Debian wants the manual page and the changelog compressed at the highest
# level and without a time stamp, so that packages build reproducibly.
set(man_page ${generated}/audiolyth.1.gz)
set(changelog ${generated}/changelog.gz)
foreach(pair "${CMAKE_SOURCE_DIR}/docs/audiolyth.1|${man_page}" "${CMAKE_SOURCE_DIR}/resources/debian/changelog|${changelog}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 input)
    list(GET pair 1 output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
        DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
        VERBATIM)
endforeach()
add_custom_target(audiolyth_install_files ALL DEPENDS ${desktop_file} ${metainfo_file} ${man_page} ${changelog})

install(FILES ${desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256 512)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/images/icons/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${AUDIOLYTH_APP_ID}.png)
endforeach()
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${changelog} ${CMAKE_SOURCE_DIR}/resources/debian/copyright DESTINATION ${AUDIOLYTH_DOC_DIR})
