# The layering check on a small tree made here: it must fail, naming every
# file that breaks a rule and none that keeps them.
#   cmake -DCHECK=.../CheckLayering.cmake -DWORK_DIR=... -P LayeringCheckTest.cmake
cmake_minimum_required(VERSION 3.25)

# Headers the tree's files resolve to.
set(headers
    win32/include/windows.h
    win32/include/tempowin/gdi.h
    win32/src/gdi/Canvas.h
    host/Hold.h
    hostsdk/include/tempohost/Hold.h
    filter/TimecodeFilter.h
    ui/SetupDialog.h
    app/Scene.h)

# file | what it includes | whether the check must name it
set(cases
    "plugin/Exports.cpp|<windows.h>|kept"
    "plugin/Standard.cpp|<cstdio>|kept"
    "plugin/CStandard.cpp|<string.h>|kept"
    "plugin/HostSdk.cpp|\"host/Hold.h\"|kept"
    "plugin/MakesFilters.cpp|\"filter/TimecodeFilter.h\"|kept"
    "ui/Local.cpp|\"SetupDialog.h\"|kept"
    "render/Extras.cpp|<tempowin/gdi.h>|broken"
    "render/Images.cpp|<OpenImageIO/imageio.h>|broken"
    "render/Internals.cpp|\"gdi/Canvas.h\"|broken"
    "filter/HostSide.cpp|<tempohost/Hold.h>|broken"
    "filter/Dialogs.cpp|\"ui/SetupDialog.h\"|broken"
    "plugin/Macro.cpp|FT_FREETYPE_H|broken"
    "win32/src/gdi/Fonts.cpp|<ft2build.h>|kept"
    "win32/src/gdi/Extras.cpp|<tempowin/gdi.h>|kept"
    "win32/src/user/Above.cpp|\"host/Hold.h\"|broken"
    "hostsdk/Hold.cpp|<tempohost/Hold.h>|kept"
    "hostsdk/Scene.cpp|\"app/Scene.h\"|broken"
    "hostsdk/Filter.cpp|\"filter/TimecodeFilter.h\"|broken"
    "host/Bitmap.h|<windows.h>|kept"
    "host/Gdi.h|<tempowin/gdi.h>|broken"
    "host/Thread.h|<pthread.h>|broken")

file(REMOVE_RECURSE ${WORK_DIR})
foreach(header IN LISTS headers)
    file(WRITE ${WORK_DIR}/${header} "#pragma once\n")
endforeach()
foreach(c IN LISTS cases)
    string(REPLACE "|" ";" fields "${c}")
    list(GET fields 0 path)
    list(GET fields 1 included)
    file(WRITE ${WORK_DIR}/${path} "// a case of the layering check\n#include ${included}\n")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "The check passed a tree with broken layering:\n${output}")
endif()
set(wrong "")
foreach(c IN LISTS cases)
    string(REPLACE "|" ";" fields "${c}")
    list(GET fields 0 path)
    list(GET fields 2 verdict)
    string(FIND "${output}" "  ${path}:" at)
    if(verdict STREQUAL "broken" AND at EQUAL -1)
        string(APPEND wrong "  not named, though it breaks a rule: ${path}\n")
    elseif(verdict STREQUAL "kept" AND NOT at EQUAL -1)
        string(APPEND wrong "  named, though it keeps the rules: ${path}\n")
    endif()
endforeach()
if(NOT wrong STREQUAL "")
    message(FATAL_ERROR "The check judged wrongly:\n${wrong}Its output:\n${output}")
endif()
