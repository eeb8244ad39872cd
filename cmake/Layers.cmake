# Layers of our targets, by the folder that defines them, and the links each layer may make:
#   base          -> (nothing of ours)
#   protocol      -> base
#   engine        -> base
#   services      -> base, protocol, engine
#   client-state  -> base, protocol, engine, services
#   client-net    -> ... client-state
#   client-core   -> ... client-net
#   client-feature (client/<feature>, siblings allowed) -> ... client-core
#   client-app    -> ... client-feature
#   realm         -> base, protocol
# tools/, tests/, bench/ and fuzz/ may link whatever they exercise. velmora_check_layers() runs at
# the end of the configure and stops it, naming both targets, when a target links one it may not.

function(velmora_layer_of dir out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  set(layer "")
  if(rel MATCHES "^base(/|$)")
    set(layer base)
  elseif(rel MATCHES "^protocol(/|$)")
    set(layer protocol)
  elseif(rel MATCHES "^engine(/|$)")
    set(layer engine)
  elseif(rel MATCHES "^services(/|$)")
    set(layer services)
  elseif(rel MATCHES "^client/state(/|$)")
    set(layer client-state)
  elseif(rel MATCHES "^client/net(/|$)")
    set(layer client-net)
  elseif(rel MATCHES "^client/core(/|$)")
    set(layer client-core)
  elseif(rel MATCHES "^client/app(/|$)")
    set(layer client-app)
  elseif(rel MATCHES "^client/[^/]+")
    set(layer client-feature)
  elseif(rel MATCHES "^realm(/|$)")
    set(layer realm)
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(_velmora_may_link_base "")
set(_velmora_may_link_protocol base)
set(_velmora_may_link_engine base)
set(_velmora_may_link_services base protocol engine)
set(_velmora_may_link_client-state base protocol engine services)
set(_velmora_may_link_client-net base protocol engine services client-state)
set(_velmora_may_link_client-core base protocol engine services client-state client-net)
set(_velmora_may_link_client-feature
    base protocol engine services client-state client-net client-core)
set(_velmora_may_link_client-app
    base protocol engine services client-state client-net client-core client-feature)
set(_velmora_may_link_realm base protocol)

function(_velmora_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _velmora_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(velmora_check_layers)
  _velmora_targets_in(${CMAKE_SOURCE_DIR} targets)
  set(problems "")
  foreach(target ${targets})
    get_target_property(dir ${target} SOURCE_DIR)
    velmora_layer_of(${dir} layer)
    if("${layer}" STREQUAL "")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links} ${interface})
      # $<LINK_ONLY:x> and similar wrappers name a target too.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET "${link}")
        continue()
      endif()
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(linkDir ${link} SOURCE_DIR)
      velmora_layer_of(${linkDir} linkLayer)
      # Targets of no layer are the third-party ones set up in cmake/.
      if("${linkLayer}" STREQUAL "" OR "${linkLayer}" STREQUAL "${layer}")
        continue()
      endif()
      if(NOT linkLayer IN_LIST _velmora_may_link_${layer})
        string(APPEND problems "\n  ${target} (${layer}) links ${link} (${linkLayer})")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Targets reach a layer they may not use (see cmake/Layers.cmake):"
                        "${problems}")
  endif()
endfunction()
