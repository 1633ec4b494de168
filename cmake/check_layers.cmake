# The layer check: no folder includes a header of a folder above it, and the
# library graph has no cycle and no library that links one above its folder.
#
#   cmake -DSOURCE_DIR=<tree> [-DTARGETS_FILE=<file>] -P check_layers.cmake
#
# SOURCE_DIR is the source tree; TARGETS_FILE is the library graph the
# configure step writes (cmake/TamsoLayers.cmake), one line per target:
# "name|folder|linked,targets".  Every fault is printed on its own line
# beginning "layer fault:"; the script fails when there is one.
#
# Every top folder with a CMakeLists.txt, except tests/, bench/ and fuzz/,
# must have its place in the table below, and a file belongs to the longest
# folder of the table its path starts with, so a new folder (or a new
# sub-folder of scan/ or browser/) must be given its place before it builds
# green.
cmake_minimum_required(VERSION 3.25)

# The layers, lowest first.  Folders on one line are siblings: they may not
# use each other.  A folder may use only folders on lines above its own.
set(layer_lines
  "platform"
  "common"
  "catalog"
  "scan/readers scan/archives scan/volumes"
  "scan/thumbnails"
  "scan/walk scan/views"
  "scan/operations"
  "controls"
  "browser/dialogs"
  "browser/favorites"
  "browser/main"
  "browser/search browser/disc browser/export"
  "browser/program"
  "companion"
  "dupe rename splitter")
set(not_layers tests bench fuzz)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()

set(layer_folders "")
set(layer_top_folders "")
set(rank 0)
foreach(line IN LISTS layer_lines)
  separate_arguments(folders UNIX_COMMAND "${line}")
  foreach(folder IN LISTS folders)
    list(APPEND layer_folders ${folder})
    set(rank_of_${folder} ${rank})
    string(REGEX REPLACE "/.*" "" top "${folder}")
    list(APPEND layer_top_folders ${top})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
list(REMOVE_DUPLICATES layer_top_folders)

set(fault_count 0)
macro(report_fault text)
  message("layer fault: ${text}")
  math(EXPR fault_count "${fault_count} + 1")
endmacro()

# The layer folder a folder path belongs to (longest match), or "".
function(layer_of path out)
  set(best "")
  string(LENGTH "" best_length)
  foreach(folder IN LISTS layer_folders)
    string(LENGTH "${folder}" length)
    if(path STREQUAL folder OR path MATCHES "^${folder}/")
      if(length GREATER best_length)
        set(best ${folder})
        set(best_length ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Checks that <from> may use <to>; <what> names the use in a fault.
macro(check_use from to what)
  if(NOT "${from}" STREQUAL "${to}")
    if(rank_of_${to} GREATER rank_of_${from})
      report_fault("${what}: ${from}/ uses ${to}/, a layer above it")
    elseif(rank_of_${to} EQUAL rank_of_${from})
      report_fault("${what}: ${from}/ uses its sibling ${to}/")
    endif()
  endif()
endmacro()

# Top folders with a build of their own must all be placed.
file(GLOB top_entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(top IN LISTS top_entries)
  if(IS_DIRECTORY ${SOURCE_DIR}/${top} AND EXISTS ${SOURCE_DIR}/${top}/CMakeLists.txt)
    list(FIND not_layers ${top} skip)
    list(FIND layer_top_folders ${top} placed)
    if(skip EQUAL -1 AND placed EQUAL -1)
      report_fault("folder ${top}/ has no place in the layer table (cmake/check_layers.cmake)")
    endif()
  endif()
endforeach()

# Includes.
set(file_count 0)
foreach(top IN LISTS layer_top_folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${top})
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.hpp ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.c)
  foreach(source IN LISTS sources)
    get_filename_component(folder ${source} DIRECTORY)
    layer_of("${folder}" from)
    if(from STREQUAL "")
      report_fault("${source}: folder ${folder}/ has no place in the layer table")
      continue()
    endif()
    math(EXPR file_count "${file_count} + 1")
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${include}")
      string(REGEX REPLACE "/.*" "" header_top "${header}")
      list(FIND layer_top_folders ${header_top} known)
      if(known EQUAL -1)
        continue() # not one of our folders (a system or generated header)
      endif()
      get_filename_component(header_folder ${header} DIRECTORY)
      layer_of("${header_folder}" to)
      if(to STREQUAL "")
        report_fault("${source} includes ${header}: folder ${header_folder}/ has no place in the layer table")
      else()
        check_use(${from} ${to} "${source} includes ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

# The library graph.
if(TARGETS_FILE)
  if(NOT EXISTS ${TARGETS_FILE})
    message(FATAL_ERROR "check_layers: ${TARGETS_FILE} does not exist (configure first)")
  endif()
  file(STRINGS ${TARGETS_FILE} target_lines)
  set(targets "")
  foreach(line IN LISTS target_lines)
    string(REPLACE "|" ";" fields "${line}")
    list(GET fields 0 name)
    list(GET fields 1 folder)
    list(LENGTH fields field_count)
    set(links "")
    if(field_count GREATER 2)
      list(GET fields 2 links)
      string(REPLACE "," ";" links "${links}")
    endif()
    list(APPEND targets ${name})
    set(folder_of_${name} ${folder})
    set(links_of_${name} ${links})
  endforeach()

  foreach(name IN LISTS targets)
    layer_of("${folder_of_${name}}" from)
    if(from STREQUAL "")
      report_fault("library ${name}: folder ${folder_of_${name}}/ has no place in the layer table")
      continue()
    endif()
    set(known_links "")
    foreach(link IN LISTS links_of_${name})
      if(DEFINED folder_of_${link})
        list(APPEND known_links ${link})
        layer_of("${folder_of_${link}}" to)
        if(NOT to STREQUAL "")
          check_use(${from} ${to} "library ${name} links ${link}")
        endif()
      endif()
    endforeach()
    set(links_of_${name} ${known_links})
  endforeach()

  # Cycles: take away, again and again, every library that links none of
  # the libraries left; what stays is on a cycle or links into one.
  set(left ${targets})
  while(TRUE)
    set(taken "")
    foreach(name IN LISTS left)
      set(uses_left FALSE)
      foreach(link IN LISTS links_of_${name})
        list(FIND left ${link} at)
        if(NOT at EQUAL -1)
          set(uses_left TRUE)
          break()
        endif()
      endforeach()
      if(NOT uses_left)
        list(APPEND taken ${name})
      endif()
    endforeach()
    if(taken STREQUAL "")
      break()
    endif()
    list(REMOVE_ITEM left ${taken})
  endwhile()
  if(NOT left STREQUAL "")
    string(REPLACE ";" " " left_text "${left}")
    report_fault("library cycle among (or linking into one): ${left_text}")
  endif()
  list(LENGTH targets target_count)
else()
  set(target_count 0)
endif()

if(fault_count GREATER 0)
  message(FATAL_ERROR "${fault_count} layer fault(s); the layers, lowest first: ${layer_lines}")
endif()
message("layers fine: ${file_count} files, ${target_count} libraries and programs")
