# Compiler settings shared by every target of the project (libraries, the
# program, tests, test support, fakes, benchmarks). A target takes them with
#     audiolyth_target_warnings(<target>)
# right after it is created; the check at the end of the top-level
# CMakeLists.txt stops configuring when one does not.

option(AUDIOLYTH_WARNINGS_AS_ERRORS "Fail the build on any compiler warning in the project's own code" OFF)

add_library(audiolyth_warnings INTERFACE)
# Qt's headers come in as system headers (imported targets), so only our own
# code is held to these.
target_compile_options(audiolyth_warnings INTERFACE
    -Wall -Wextra -Wpedantic
    $<$<BOOL:${AUDIOLYTH_WARNINGS_AS_ERRORS}>:-Werror>)
# Strings: no text crosses between bytes and QString without saying its
# encoding (QStringLiteral, QLatin1String, QString::fromUtf8, toUtf8), and
# concatenations are built in one allocation.
target_compile_definitions(audiolyth_warnings INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER)

function(audiolyth_target_warnings)
    foreach(target ${ARGN})
        target_link_libraries(${target} PRIVATE audiolyth_warnings)
    endforeach()
endfunction()

# Every library and executable defined under `directory` (recursively) must
# link audiolyth_warnings.
function(audiolyth_check_warnings directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            get_target_property(libraries ${target} LINK_LIBRARIES)
            if(NOT "audiolyth_warnings" IN_LIST libraries)
                message(FATAL_ERROR "Target ${target} does not take the project's warnings: "
                    "add audiolyth_target_warnings(${target}) after it in ${directory}/CMakeLists.txt")
            endif()
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        audiolyth_check_warnings(${subdirectory})
    endforeach()
endfunction()
