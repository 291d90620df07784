# Page scripts are ES modules under src/page/<name>/ with an index.js entry. esbuild bundles each
# into one IIFE in ${ZINDLE_PAGE_DIR}; the fill scripts are then concatenated into fill-bundle.js,
# and every script is linked into the program with .incbin (see src/page/embedded.cpp).

set(ZINDLE_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE INTERNAL "bundled page scripts")
find_program(NODE_EXECUTABLE node REQUIRED)
set(ESBUILD ${CMAKE_SOURCE_DIR}/node_modules/.bin/esbuild)
if(NOT EXISTS ${ESBUILD})
  message(FATAL_ERROR "esbuild is missing: run scripts/bootstrap (it runs npm ci)")
endif()

# The order of the fill bundle is part of its contract: later scripts read what earlier ones define.
set(ZINDLE_FILL_SCRIPTS fill-core fill-ai fill-agent fill-exec fill-attach fill-entry)
set(ZINDLE_OTHER_SCRIPTS tab-strip nav-keys profile-page hook-proof tab-dialogs)

set(ZINDLE_PAGE_OUTPUTS "")
set(ZINDLE_PAGE_NAMES "")
set(fill_parts "")
foreach(name IN LISTS ZINDLE_FILL_SCRIPTS ZINDLE_OTHER_SCRIPTS)
  set(entry ${CMAKE_SOURCE_DIR}/src/page/${name}/index.js)
  if(NOT EXISTS ${entry})
    continue()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/page/${name}/*.js
       ${CMAKE_SOURCE_DIR}/src/page/${name}/*.css ${CMAKE_SOURCE_DIR}/src/page/${name}/*.html
       ${CMAKE_SOURCE_DIR}/src/page/shared/*.js)
  set(out ${ZINDLE_PAGE_DIR}/${name}.js)
  # The fill scripts travel into every tab on every delivery: minified. What pages and the native
  # side call are properties of window, which minification leaves as they are.
  set(minify "")
  if(name IN_LIST ZINDLE_FILL_SCRIPTS)
    set(minify --minify)
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${ESBUILD} ${entry} --bundle --format=iife --charset=utf8 --target=es2020 ${minify}
            --log-level=warning --loader:.css=text --loader:.html=text --outfile=${out}
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/package-lock.json
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Bundling page script ${name}.js" VERBATIM)
  list(APPEND ZINDLE_PAGE_OUTPUTS ${out})
  list(APPEND ZINDLE_PAGE_NAMES ${name})
  if(name IN_LIST ZINDLE_FILL_SCRIPTS)
    list(APPEND fill_parts ${out})
  endif()
endforeach()

set(fill_bundle ${ZINDLE_PAGE_DIR}/fill-bundle.js)
add_custom_command(OUTPUT ${fill_bundle}
  COMMAND ${CMAKE_COMMAND} -DOUT=${fill_bundle} "-DPARTS=${fill_parts}"
          -P ${CMAKE_SOURCE_DIR}/cmake/concat.cmake
  DEPENDS ${fill_parts} ${CMAKE_SOURCE_DIR}/cmake/concat.cmake
  COMMENT "Joining the fill bundle" VERBATIM)
list(APPEND ZINDLE_PAGE_OUTPUTS ${fill_bundle})
list(APPEND ZINDLE_PAGE_NAMES fill-bundle)

add_custom_target(page_scripts ALL DEPENDS ${ZINDLE_PAGE_OUTPUTS})

# One assembler file that pulls every bundled script into .rodata, NUL-terminated.
set(asm "\t.section .rodata\n")
set(table "")
foreach(name out IN ZIP_LISTS ZINDLE_PAGE_NAMES ZINDLE_PAGE_OUTPUTS)
  string(MAKE_C_IDENTIFIER "zindle_page_${name}" sym)
  string(APPEND asm "\t.global ${sym}\n\t.balign 16\n${sym}:\n\t.incbin \"${out}\"\n"
                    "\t.global ${sym}_end\n${sym}_end:\n\t.byte 0\n")
  string(APPEND table "extern \"C\" const char ${sym}[];\nextern \"C\" const char ${sym}_end[];\n")
endforeach()
string(APPEND asm "\t.section .note.GNU-stack,\"\",@progbits\n")
string(APPEND table "\nnamespace zindle::page_detail {\nconst Entry ENTRIES[] = {\n")
foreach(name IN LISTS ZINDLE_PAGE_NAMES)
  string(MAKE_C_IDENTIFIER "zindle_page_${name}" sym)
  string(APPEND table "    {\"${name}\", ${sym}, ${sym}_end},\n")
endforeach()
string(APPEND table "};\n}  // namespace zindle::page_detail\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/page_blobs.S CONTENT "${asm}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/page_table.inc CONTENT "${table}")
# src/CMakeLists.txt makes the assembled object depend on ZINDLE_PAGE_OUTPUTS.

# Small application forms built with the component libraries from npm: the fill tests' forms,
# and the employer's forms of the stand-in (the demo).
file(GLOB_RECURSE fixture_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/page/fixtures/*)
set(fixture_stamp ${ZINDLE_PAGE_DIR}/fixtures/.stamp)
add_custom_command(OUTPUT ${fixture_stamp}
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/page/fixtures/build.mjs ${ZINDLE_PAGE_DIR}/fixtures
  DEPENDS ${fixture_sources} ${CMAKE_SOURCE_DIR}/package-lock.json
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Bundling the application forms" VERBATIM)
add_custom_target(page_fixtures ALL DEPENDS ${fixture_stamp})
