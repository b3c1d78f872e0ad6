# The icon: drawn as data/linetta.svg, rendered at the sizes desktops ask for (installed by
# Desktop.cmake) and built into the program so that every window shows it. Included where the
# linetta_app target is defined, so that the generated source belongs to it.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(LINETTA_ICON_SVG ${CMAKE_SOURCE_DIR}/data/linetta.svg)
set(LINETTA_ICON_SIZES 16 24 32 48 64 128 256)
set(LINETTA_ICON_PNGS)
foreach(size IN LISTS LINETTA_ICON_SIZES)
  set(png ${CMAKE_BINARY_DIR}/icons/linetta-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${LINETTA_ICON_SVG}
    DEPENDS ${LINETTA_ICON_SVG} VERBATIM)
  list(APPEND LINETTA_ICON_PNGS ${png})
endforeach()

# The renderings built into the program for its windows.
set(LINETTA_ICON_SOURCE ${CMAKE_BINARY_DIR}/icons/app_icon_images.cpp)
add_custom_command(OUTPUT ${LINETTA_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} "-DOUT=${LINETTA_ICON_SOURCE}" "-DPNGS=${LINETTA_ICON_PNGS}"
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedIcon.cmake
  DEPENDS ${LINETTA_ICON_PNGS} ${CMAKE_SOURCE_DIR}/cmake/EmbedIcon.cmake VERBATIM)
target_sources(linetta_app PRIVATE ${LINETTA_ICON_SOURCE})


# Desktop.cmake installs the same renderings.
set(LINETTA_ICON_SVG ${LINETTA_ICON_SVG} PARENT_SCOPE)
set(LINETTA_ICON_SIZES ${LINETTA_ICON_SIZES} PARENT_SCOPE)
