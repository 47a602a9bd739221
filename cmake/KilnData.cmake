# kiln_add_game_data(TARGET SOURCE_DIR OUTPUT_DIR [PLAIN_TEXT FILES...])
# Turns a tree of readable sources (SOURCE_DIR/DATA, SOURCE_DIR/Streams) into a
# working folder. Each DATA/.../X.cfg (and texture-animation settings X.sqt) is
# compiled into DATA's cache under the name the game loads it by
# ("Configs\X.cfg"); each object description X.lwd is written by kiln-lwo as
# X.lwo with its bitmaps beside it; each animation-set source X.anim is compiled
# into the cache under its path without the extension ("Scenes\Anims\X"); each
# list of tones X.tones is synthesised by kiln-soundgen as the wave file X.wav and
# each picture description X.image is drawn by kiln-imagegen as X.png; each
# list of bone weight maps X.bones (one map name a line, in the order of the
# object's bones in its scene) has kiln-bwl write the bone weights of the object
# X.lwo made beside it into the cache; each track description X.track has
# kiln-trackgen make its level (objects, scenes and compiled level and object
# configurations, their readable sources in the build folder's
# TARGET.levels); the PLAIN_TEXT ones (paths below DATA that the engine reads as text, such as
# configs/listSizes.cfg) and every other file are copied as they are.
function(kiln_add_game_data target source output)
  cmake_parse_arguments(D "" "" "PLAIN_TEXT" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${source} ${source}/DATA/* ${source}/Streams/*)
  set(outputs)
  foreach(file IN LISTS files)
    string(REGEX REPLACE "^DATA/" "" inData ${file})
    string(TOLOWER "${inData}" lower)
    set(plain FALSE)
    foreach(text IN LISTS D_PLAIN_TEXT)
      string(TOLOWER "${text}" textLower)
      if(lower STREQUAL textLower)
        set(plain TRUE)
      endif()
    endforeach()
    # Sources that a tool of ours turns into the file of another extension.
    set(generator)
    if(file MATCHES "^DATA/" AND lower MATCHES "\\.lwd$")
      set(generator kiln-lwo lwo "Writing ${file} as a LightWave object")
    elseif(lower MATCHES "\\.image$")
      set(generator kiln-imagegen png "Drawing ${file}")
    elseif(lower MATCHES "\\.tones$")
      set(generator kiln-soundgen wav "Synthesising ${file}")
    endif()
    if(generator)
      list(GET generator 0 tool)
      list(GET generator 1 extension)
      list(GET generator 2 comment)
      string(REGEX REPLACE "\\.[^./]*$" ".${extension}" made ${output}/${file})
      get_filename_component(madeDir ${made} DIRECTORY)
      add_custom_command(OUTPUT ${made}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${madeDir}
        COMMAND ${tool} ${source}/${file} -o ${made}
        DEPENDS ${tool} ${source}/${file}
        COMMENT "${comment}"
        VERBATIM)
      list(APPEND outputs ${made})
    elseif(file MATCHES "^DATA/" AND lower MATCHES "\\.track$")
      set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamps/${file}.stamp)
      get_filename_component(stampDir ${stamp} DIRECTORY)
      add_custom_command(OUTPUT ${stamp}
        COMMAND kiln-trackgen ${source}/${file} --data ${output}/DATA --sources ${CMAKE_CURRENT_BINARY_DIR}/${target}.levels
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stampDir}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS kiln-trackgen ${source}/${file}
        COMMENT "Making the level ${file}"
        VERBATIM)
      list(APPEND outputs ${stamp})
    elseif(file MATCHES "^DATA/" AND lower MATCHES "\\.bones$")
      file(STRINGS ${source}/${file} lines REGEX "^[^#]")
      string(JOIN "," maps ${lines})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source}/${file})
      string(REGEX REPLACE "\\.[^./]*$" ".lwo" object ${output}/${file})
      string(REGEX REPLACE "\\.[^./]*$" "" loadName ${inData})
      string(REPLACE "/" "\\" name ${loadName})
      set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamps/${file}.stamp)
      get_filename_component(stampDir ${stamp} DIRECTORY)
      add_custom_command(OUTPUT ${stamp}
        COMMAND kiln-bwl ${object} --maps ${maps} --name ${name} --data ${output}/DATA
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stampDir}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS kiln-bwl ${object} ${source}/${file}
        COMMENT "Writing the bone weights of ${file}"
        VERBATIM)
      list(APPEND outputs ${stamp})
    elseif(file MATCHES "^DATA/" AND (lower MATCHES "\\.anim$" OR (lower MATCHES "\\.(cfg|sqt)$" AND NOT plain)))
      if(lower MATCHES "\\.anim$")
        set(tool kiln-atf)
        string(REGEX REPLACE "\\.[aA][nN][iI][mM]$" "" loadName ${inData})
      else()
        set(tool kiln-cfgc)
        set(loadName ${inData})
      endif()
      string(REPLACE "/" "\\" name ${loadName})
      set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamps/${file}.stamp)
      get_filename_component(stampDir ${stamp} DIRECTORY)
      add_custom_command(OUTPUT ${stamp}
        COMMAND ${tool} ${source}/${file} --name ${name} --data ${output}/DATA
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stampDir}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${tool} ${source}/${file}
        COMMENT "Compiling ${file}"
        VERBATIM)
      list(APPEND outputs ${stamp})
    else()
      get_filename_component(copyDir ${output}/${file} DIRECTORY)
      add_custom_command(OUTPUT ${output}/${file}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${copyDir}
        COMMAND ${CMAKE_COMMAND} -E copy ${source}/${file} ${output}/${file}
        DEPENDS ${source}/${file}
        VERBATIM)
      list(APPEND outputs ${output}/${file})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${output}/DATA ${output}/Streams)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# kiln_add_fonts(TARGET DATA_DIR FONT_DIR SPEC...)
# Renders bitmap fonts into DATA_DIR with kiln-fontgen. Each SPEC is
# "PATH.met:FONT.ttf:PIXELS", PATH below DATA_DIR and FONT in FONT_DIR.
function(kiln_add_fonts target data fontDir)
  set(outputs)
  foreach(spec IN LISTS ARGN)
    string(REPLACE ":" ";" parts ${spec})
    list(GET parts 0 met)
    list(GET parts 1 ttf)
    list(GET parts 2 pixels)
    add_custom_command(OUTPUT ${data}/${met}
      COMMAND kiln-fontgen ${fontDir}/${ttf} -o ${data}/${met} --pixels ${pixels}
      DEPENDS kiln-fontgen ${fontDir}/${ttf}
      COMMENT "Rendering ${met}"
      VERBATIM)
    list(APPEND outputs ${data}/${met})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
