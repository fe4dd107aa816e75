# leaftarn_library(<target> LINKS <libs...>)
# Builds one subsystem library from every source file below the calling folder, so that
# adding a file needs no edit here. A subfolder with a CMakeLists.txt of its own is a library
# of its own and is left out, and so is a program's main.cpp. Headers are included by their
# path from the source root
# ("engine/ScanSettings.h").
function(leaftarn_library target)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(nested_list ${nested_lists})
        get_filename_component(nested_dir ${nested_list} DIRECTORY)
        string(LENGTH "${nested_dir}/" prefix_length)
        foreach(source ${sources})
            string(SUBSTRING "${source}" 0 ${prefix_length} source_prefix)
            if(source_prefix STREQUAL "${nested_dir}/")
                list(REMOVE_ITEM sources ${source})
            endif()
        endforeach()
    endforeach()
    # A program's entry is not part of its library.
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()
