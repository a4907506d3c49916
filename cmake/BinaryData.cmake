# morvane_add_binary_data(<target> SOURCES <file>...)
#
# A static library holding the given files as C++ byte arrays, made by the installed JUCE's
# juceaide: header BinaryData.h in namespace BinaryData, one BinaryData<n>.cpp per file in the
# order given, and JUCE_TARGET_HAS_BINARY_DATA for the code that links it, as the toolkit's own
# binary data has them.
#
# The list of files that juceaide reads is rewritten only when it changes, so a configure with
# nothing changed regenerates and recompiles nothing. An edited file regenerates the data, and
# an added or removed one changes the list.
function(morvane_add_binary_data target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")

    if(NOT arg_SOURCES)
        message(FATAL_ERROR "morvane_add_binary_data(${target}) has no SOURCES")
    endif()

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/binary-data/${target}")
    set(list_file "${folder}/files.txt")
    set(files)
    set(listing "")
    set(generated "${folder}/BinaryData.h")
    set(count 0)

    foreach(source IN LISTS arg_SOURCES)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT EXISTS "${source}")
            message(FATAL_ERROR "morvane_add_binary_data(${target}): ${source} does not exist")
        endif()
        list(APPEND files "${source}")
        string(APPEND listing "${source}\n")
        math(EXPR count "${count} + 1")
        list(APPEND generated "${folder}/BinaryData${count}.cpp")
    endforeach()

    set(previous "")
    if(EXISTS "${list_file}")
        file(READ "${list_file}" previous)
    endif()
    if(NOT previous STREQUAL listing)
        file(MAKE_DIRECTORY "${folder}")
        file(WRITE "${list_file}" "${listing}")
    endif()

    add_custom_command(OUTPUT ${generated}
        COMMAND juce::juceaide binarydata BinaryData BinaryData.h "${folder}" "${list_file}"
        DEPENDS "${list_file}" ${files}
        COMMENT "Generating the binary data of ${target} (${count} files)"
        VERBATIM)

    add_library(${target} STATIC ${generated})
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_compile_definitions(${target} INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
endfunction()
