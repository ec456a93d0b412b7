# Fails when a source file includes a header its layer may not use.
#   cmake -DSOURCE_DIR=... -P CheckLayering.cmake
# docs/layering.md gives the layers, the allowed includes and why.
cmake_minimum_required(VERSION 3.25)

# The plug-in's folders, and which of them each may include besides itself
# (user -> used): the class descriptor makes filters; the filter's frame work
# lives in render/ and its tracks use render's colour encodings; render drives
# the filter's record; the dialogs edit the filter's record and tracks, show
# its colours and find the module's resources.
set(plugin_folders plugin filter render ui)
set(plugin_may_include plugin:filter filter:render render:filter ui:filter ui:render ui:plugin)

# The C and C++ standard library headers: the plug-in's only headers besides
# the Win32 headers and host/.
set(standard_headers
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
    cwctype deque exception execution filesystem format forward_list fstream functional future
    initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
    memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
    regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
    stop_token streambuf string string_view syncstream system_error thread tuple type_traits
    typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
    assert.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h
    setjmp.h signal.h stdalign.h stdarg.h stdbool.h stddef.h stdint.h stdio.h stdlib.h string.h
    tgmath.h time.h uchar.h wchar.h wctype.h)

# What each layer may include, by the place the header resolves to (see
# PlaceOf): "standard" and "external" are headers found nowhere in the tree.
set(allowed_win32 win32api tempowin win32 standard external)
set(allowed_hostsdk hostsdk tempohost host win32api tempowin standard external)
set(allowed_host host win32api standard)

# Where includes are looked for, in this order, after the including file's own folder.
set(roots ${SOURCE_DIR}/win32/include ${SOURCE_DIR}/win32/src ${SOURCE_DIR}/hostsdk/include
          ${SOURCE_DIR})

# The place a header found at `path` (absolute, in the tree) belongs to.
function(PlaceOf path out)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${path})
    if(rel MATCHES "^win32/include/tempowin/")
        set(place tempowin) # our Win32 subset's extras for hosts and tests
    elseif(rel MATCHES "^win32/include/")
        set(place win32api) # the Win32 headers proper
    elseif(rel MATCHES "^hostsdk/include/tempohost/")
        set(place tempohost) # the host SDK's host-only declarations
    elseif(rel MATCHES "^([^/]+)/")
        set(place ${CMAKE_MATCH_1})
    else()
        set(place other)
    endif()
    set(${out} ${place} PARENT_SCOPE)
endfunction()

# The layer of a file of the tree: its top folder.
function(LayerOf rel out)
    string(REGEX REPLACE "/.*" "" top ${rel})
    set(${out} ${top} PARENT_SCOPE)
endfunction()

set(problems "")
set(checked 0)
set(files "")
foreach(top IN LISTS plugin_folders ITEMS win32 hostsdk host)
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR}
         ${SOURCE_DIR}/${top}/*.c ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.h
         ${SOURCE_DIR}/${top}/*.hpp ${SOURCE_DIR}/${top}/*.rc)
    list(APPEND files ${found})
endforeach()
foreach(rel IN LISTS files)
    LayerOf(${rel} layer)
    math(EXPR checked "${checked} + 1")
    get_filename_component(dir ${SOURCE_DIR}/${rel} DIRECTORY)
    file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
            # A header named by a macro (FreeType's) cannot be checked here.
            if(layer IN_LIST plugin_folders)
                string(APPEND problems "  ${rel}: '${line}' names its header by a macro\n")
            endif()
            continue()
        endif()
        set(quoted ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_2})
        if(quoted STREQUAL "<")
            set(shown "<${name}>")
        else()
            set(shown "\"${name}\"")
        endif()
        set(found "")
        set(search ${roots})
        if(quoted STREQUAL "\"")
            list(PREPEND search ${dir})
        endif()
        foreach(root IN LISTS search)
            if(EXISTS ${root}/${name} AND NOT IS_DIRECTORY ${root}/${name})
                get_filename_component(found ${root}/${name} ABSOLUTE)
                break()
            endif()
        endforeach()
        if(found)
            PlaceOf(${found} place)
        elseif(name IN_LIST standard_headers)
            set(place standard)
        else()
            set(place external)
        endif()

        if(layer IN_LIST plugin_folders)
            set(allowed win32api host standard ${layer})
            foreach(pair IN LISTS plugin_may_include)
                if(pair MATCHES "^${layer}:(.+)$")
                    list(APPEND allowed ${CMAKE_MATCH_1})
                endif()
            endforeach()
        else()
            set(allowed ${allowed_${layer}})
        endif()
        if(NOT place IN_LIST allowed)
            string(APPEND problems "  ${rel}: includes ${shown} (${place}), "
                                   "which ${layer}/ may not use\n")
        endif()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "No source files found under ${SOURCE_DIR}")
endif()
if(NOT problems STREQUAL "")
    message(FATAL_ERROR "Includes that break the layering (docs/layering.md):\n${problems}")
endif()
message(STATUS "Layering holds in ${checked} files")
