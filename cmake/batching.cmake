# Batched compilation by folder. Most of a translation unit's cost is parsing
# the same headers, so sources compile in batches that parse them once. A
# batch holds sources of one folder only: layers never share a batch (a file
# cannot lean on a neighbour layer's includes or file-local names), and a new
# file reshuffles only the batches of its own folder.
#
# A folder of N sources forms ceil(W / VORN_UNITY_BATCH_SIZE) batches, where W
# adds up the sources' weights: 1 each, or the source property
# VORN_BATCH_WEIGHT for a file that costs as much as several. The heaviest
# sources are placed first, each in the lightest batch so far, so slow files
# land in different batches and no single batch holds up a parallel build.

# vorn_batch_by_folder(TARGET): batches TARGET's C++ sources when
# VORN_UNITY_BUILD is on; with it off every source compiles alone.
function(vorn_batch_by_folder target)
  if(NOT VORN_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)

  set(folders "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_dir}")
    get_filename_component(folder "${path}" DIRECTORY)
    file(RELATIVE_PATH folder_name "${CMAKE_SOURCE_DIR}" "${folder}")
    string(MAKE_C_IDENTIFIER "${folder_name}" key)
    list(APPEND folders ${key})
    list(APPEND in_${key} "${path}")
  endforeach()
  list(REMOVE_DUPLICATES folders)

  foreach(key IN LISTS folders)
    # Weights, and the folder's sources heaviest first (by name among equals).
    set(total 0)
    set(by_weight "")
    list(SORT in_${key})
    foreach(path IN LISTS in_${key})
      get_source_file_property(weight "${path}" TARGET_DIRECTORY ${target} VORN_BATCH_WEIGHT)
      if(NOT weight)
        set(weight 1)
      endif()
      math(EXPR total "${total} + ${weight}")
      math(EXPR order "1000 - ${weight}")
      list(APPEND by_weight "${order}|${path}")
    endforeach()
    list(SORT by_weight COMPARE NATURAL)
    math(EXPR batches "(${total} + ${VORN_UNITY_BATCH_SIZE} - 1) / ${VORN_UNITY_BATCH_SIZE}")

    set(loads "")
    foreach(i RANGE 1 ${batches})
      list(APPEND loads 0)
    endforeach()
    foreach(entry IN LISTS by_weight)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 order)
      list(GET entry 1 path)
      math(EXPR weight "1000 - ${order}")
      # The lightest batch so far (the first among equals).
      set(lightest 0)
      list(GET loads 0 least)
      set(i 0)
      foreach(load IN LISTS loads)
        if(load LESS least)
          set(least ${load})
          set(lightest ${i})
        endif()
        math(EXPR i "${i} + 1")
      endforeach()
      math(EXPR least "${least} + ${weight}")
      list(REMOVE_AT loads ${lightest})
      list(INSERT loads ${lightest} ${least})
      set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP "${key}_${lightest}")
    endforeach()
  endforeach()
endfunction()
