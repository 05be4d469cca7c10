# The page: pellavo.js and pellavo.wasm, the packed files (pellavo.data) and our own index.html,
# gathered in dist/ by the pellavo_web target.
set(WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/app/web)
set(WEB_FONT_DIR /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${WEB_FONT_DIR}/${font})
    message(FATAL_ERROR "${WEB_FONT_DIR}/${font} is missing (install fonts-dejavu-core)")
  endif()
endforeach()

set_target_properties(pellavo PROPERTIES SUFFIX .js)
target_link_options(
  pellavo PRIVATE
  # The game's frame loop is a loop: it gives way to the page at every sleep.
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=131072
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=268435456
  -sMAXIMUM_MEMORY=2147483648
  -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_pellavo_query,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall
  # What SDL's own page code calls (a file: CMake would mangle the dollar signs).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_PAGE_DIR}/library_funcs.json"
  # (SHELL: keeps CMake from folding the repeated option names into one)
  "SHELL:--pre-js ${WEB_PAGE_DIR}/pre.js"
  "SHELL:--preload-file ${PELLAVO_NATIVE_ASSETS}@/assets"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${WEB_FONT_DIR}/DejaVuSans.ttf@${WEB_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${WEB_FONT_DIR}/DejaVuSans-Bold.ttf@${WEB_FONT_DIR}/DejaVuSans-Bold.ttf"
  "SHELL:--exclude-file *.stamp")
set_property(TARGET pellavo APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE_DIR}/pre.js
                                                         ${WEB_PAGE_DIR}/library_funcs.json)
if(EXISTS ${PELLAVO_NATIVE_ASSETS}/SoundOgg/.soundgen.stamp)
  set_property(TARGET pellavo APPEND PROPERTY LINK_DEPENDS ${PELLAVO_NATIVE_ASSETS}/SoundOgg/.soundgen.stamp)
endif()

set(WEB_DIST ${CMAKE_BINARY_DIR}/dist)
add_custom_target(
  pellavo_web ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DIST}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE_DIR:pellavo>/pellavo.js
          $<TARGET_FILE_DIR:pellavo>/pellavo.wasm $<TARGET_FILE_DIR:pellavo>/pellavo.data ${WEB_DIST}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE_DIR}/index.html ${WEB_PAGE_DIR}/page.js
          ${WEB_DIST}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PELLAVO_NATIVE_ASSETS}/Textures/Icon/app_icon_48.png
          ${WEB_DIST}/icon.png
  DEPENDS pellavo ${WEB_PAGE_DIR}/index.html ${WEB_PAGE_DIR}/page.js
  COMMENT "Writing the page into ${WEB_DIST}"
  VERBATIM)
