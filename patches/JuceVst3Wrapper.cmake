# The VST3 wrapper of the installed JUCE has three faults that a host's user meets: it trusts the
# size in the private-data trailer of a component state, so a damaged project crashes the host
# (juce-vst3-state-trailer.patch), closing one editor leaves every other open editor of the
# process without the host's run loop (juce-vst3-run-loops.patch), and it tells the host of the
# values a component state brought from inside setComponentState, which hangs Ardour 7.3 as it
# loads one of its presets (juce-vst3-component-state-notice.patch). The plug-in compiles a
# patched copy of the wrapper, made here in the build folder from the installed file; JUCE
# itself stays untouched. Each patch says when to drop it; once none is left, remove this file
# and its include in CMakeLists.txt. A patch that no longer applies stops the configure.

set(_morvane_wrapper_target juce_audio_plugin_client_VST3)

if(NOT TARGET ${_morvane_wrapper_target})
    return()
endif()

get_target_property(_morvane_wrapper_sources ${_morvane_wrapper_target} INTERFACE_SOURCES)
set(_morvane_wrapper_entry ${_morvane_wrapper_sources})
list(FILTER _morvane_wrapper_entry INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")

if(NOT _morvane_wrapper_entry)
    message(FATAL_ERROR "JUCE's VST3 wrapper source was not found; check patches/JuceVst3Wrapper.cmake")
endif()

get_filename_component(_morvane_client_dir "${_morvane_wrapper_entry}" DIRECTORY)
set(_morvane_wrapper_original "${_morvane_client_dir}/VST3/juce_VST3_Wrapper.cpp")
set(_morvane_wrapper_patches
    "${CMAKE_CURRENT_LIST_DIR}/juce-vst3-state-trailer.patch"
    "${CMAKE_CURRENT_LIST_DIR}/juce-vst3-run-loops.patch"
    "${CMAKE_CURRENT_LIST_DIR}/juce-vst3-component-state-notice.patch")
set(_morvane_wrapper_patched "${CMAKE_BINARY_DIR}/juce-patched/VST3/juce_VST3_Wrapper.cpp")
set(_morvane_wrapper_draft "${CMAKE_BINARY_DIR}/juce-patched/juce_VST3_Wrapper.cpp.draft")

find_program(MORVANE_PATCH_PROGRAM patch REQUIRED)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/juce-patched/VST3")
file(COPY_FILE "${_morvane_wrapper_original}" "${_morvane_wrapper_draft}")

foreach(_morvane_patch IN LISTS _morvane_wrapper_patches)
    execute_process(
        COMMAND "${MORVANE_PATCH_PROGRAM}" --batch --forward --silent --no-backup-if-mismatch
                --reject-file=- "${_morvane_wrapper_draft}" "${_morvane_patch}"
        RESULT_VARIABLE _morvane_patch_result
        OUTPUT_VARIABLE _morvane_patch_output
        ERROR_VARIABLE _morvane_patch_output)

    if(NOT _morvane_patch_result EQUAL 0)
        file(REMOVE "${_morvane_wrapper_draft}" "${_morvane_wrapper_patched}")
        get_filename_component(_morvane_patch_name "${_morvane_patch}" NAME)
        message(FATAL_ERROR
            "patches/${_morvane_patch_name} does not apply to ${_morvane_wrapper_original}:\n"
            "${_morvane_patch_output}\n"
            "If this JUCE has the fix the patch describes, remove the patch from "
            "patches/JuceVst3Wrapper.cmake.")
    endif()
endforeach()

# Written only when it differs, so that configuring again recompiles nothing.
file(COPY_FILE "${_morvane_wrapper_draft}" "${_morvane_wrapper_patched}" ONLY_IF_DIFFERENT)
file(REMOVE "${_morvane_wrapper_draft}")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${_morvane_wrapper_original}" ${_morvane_wrapper_patches})

# The copy replaces the module's VST3 source, which does nothing but include the original. Its
# relative includes ("../utility/...") resolve against the original's folder.
list(REMOVE_ITEM _morvane_wrapper_sources ${_morvane_wrapper_entry})
list(APPEND _morvane_wrapper_sources "${_morvane_wrapper_patched}")
set_property(TARGET ${_morvane_wrapper_target} PROPERTY INTERFACE_SOURCES ${_morvane_wrapper_sources})
set_source_files_properties("${_morvane_wrapper_patched}" PROPERTIES
    INCLUDE_DIRECTORIES "${_morvane_client_dir}/VST3")
