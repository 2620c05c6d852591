# A VST3 bundle in the Linux layout: <dir>/<name>.vst3/Contents/x86_64-linux/<name>.so, a module
# library that exports exactly the host entry points and keeps everything else (our code and the
# SDK's) local, so nothing clashes with a host or with another plug-in.
# tarnwick_vst3_bundle(<target> NAME <bundle name> OUTPUT_DIR <dir> SOURCES <src>... LIBS <lib>...
#                      [INSTALL])
# INSTALL adds the bundle to `cmake --install`, into TARNWICK_VST3_INSTALL_DIR.
set(TARNWICK_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Where `cmake --install` puts the VST3 bundle")
set(TARNWICK_VST3_EXPORTS
    GetPluginFactory InitDll ExitDll ModuleEntry ModuleExit VSTPluginMain MAIN)

function(tarnwick_vst3_bundle target)
  cmake_parse_arguments(ARG "INSTALL" "NAME;OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  set(_contents "${ARG_NAME}.vst3/Contents/x86_64-linux")
  set(_map "${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.map")
  string(REPLACE ";" "; " _globals "${TARNWICK_VST3_EXPORTS}")
  file(CONFIGURE OUTPUT "${_map}" CONTENT "{\n  global: ${_globals};\n  local: *;\n};\n")

  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${ARG_NAME}" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIR}/${_contents}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${_map}")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set(_undefined)
  foreach(_symbol IN LISTS TARNWICK_VST3_EXPORTS)
    list(APPEND _undefined "LINKER:--undefined=${_symbol}")  # pull the entries out of the archives
  endforeach()
  # nodelete: the module stays mapped after a host's dlclose, and with it the window-system and
  # drawing libraries it loaded, whose process-wide state does not survive being unloaded.
  target_link_options(${target} PRIVATE ${_undefined}
    "LINKER:--version-script=${_map}" "LINKER:-z,defs" "LINKER:-z,nodelete")
  if(ARG_INSTALL)
    install(TARGETS ${target} LIBRARY DESTINATION "${TARNWICK_VST3_INSTALL_DIR}/${_contents}")
  endif()
endfunction()
