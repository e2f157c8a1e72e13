# Fills the desktop entry and the metainfo templates (TEMPLATES, OUTPUTS: lists
# separated by '|') with the media types in MIME_TYPES (one per line) and the
# values passed on the command line. Run by the build: see Install.cmake.
file(STRINGS ${MIME_TYPES} types)
list(JOIN types ";" VIDEO_MIME_TYPES_DESKTOP)
string(APPEND VIDEO_MIME_TYPES_DESKTOP ";")
set(VIDEO_MIME_TYPES_METAINFO "")
foreach(type ${types})
    list(APPEND lines "    <mediatype>${type}</mediatype>")
endforeach()
list(JOIN lines "\n" VIDEO_MIME_TYPES_METAINFO)

string(REPLACE "|" ";" templates "${TEMPLATES}")
string(REPLACE "|" ";" outputs "${OUTPUTS}")
foreach(template output IN ZIP_LISTS templates outputs)
    configure_file(${template} ${output} @ONLY)
endforeach()
