# kiln_add_game_data(TARGET SOURCE_DIR OUTPUT_DIR [PLAIN_TEXT FILES...])
# Turns a tree of readable sources (SOURCE_DIR/DATA, SOURCE_DIR/Streams) into a
# working folder. Each DATA/.../X.cfg (and texture-animation settings X.sqt) is
# compiled into DATA's cache under the name the game loads it by
# ("Configs\X.cfg"); each object description X.lwd is written by kiln-lwo as
# X.lwo with its bitmaps beside it; each animation-set source X.anim is compiled
# into the cache under its path without the extension ("Scenes\Anims\X"); each
# list of tones X.tones and each score X.score is synthesised by kiln-soundgen
# as the wave file X.wav (a score that marks a part also writes the music
# game's notes file its "notes" line names), and each recipe X.sound as the
# waves it names, beside it; each picture description X.image is drawn by kiln-imagegen as X.png (X.bmp
# when it says "format bmp"), its text in the fonts of KILN_FONT_DIR; each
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
      # A picture is a PNG file unless its source asks for "format bmp".
      file(STRINGS ${source}/${file} bmp REGEX "^[ \t]*format[ \t]+bmp")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source}/${file})
      if(bmp)
        set(generator kiln-imagegen bmp "Drawing ${file}")
      else()
        set(generator kiln-imagegen png "Drawing ${file}")
      endif()
    elseif(lower MATCHES "\\.tones$")
      set(generator kiln-soundgen wav "Synthesising ${file}")
    elseif(lower MATCHES "\\.score$")
      set(generator kiln-soundgen wav "Rendering the score ${file}")
    endif()
    if(generator)
      list(GET generator 0 tool)
      list(GET generator 1 extension)
      list(GET generator 2 comment)
      string(REGEX REPLACE "\\.[^./]*$" ".${extension}" made ${output}/${file})
      get_filename_component(madeDir ${made} DIRECTORY)
      set(toolArgs)
      if(tool STREQUAL "kiln-imagegen")
        set(toolArgs --font-dir ${KILN_FONT_DIR})
      endif()
      # A score that marks a part writes its notes file too, at the path its
      # "notes" line gives from the wave's folder.
      set(alsoMade)
      if(lower MATCHES "\\.score$")
        file(STRINGS ${source}/${file} notesLine REGEX "^[ \t]*notes[ \t]")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source}/${file})
        if(notesLine)
          string(REGEX REPLACE "^[ \t]*notes[ \t]+([^ \t]+).*$" "\\1" notesFile "${notesLine}")
          cmake_path(ABSOLUTE_PATH notesFile BASE_DIRECTORY ${madeDir} NORMALIZE OUTPUT_VARIABLE alsoMade)
        endif()
      endif()
      add_custom_command(OUTPUT ${made} ${alsoMade}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${madeDir}
        COMMAND ${tool} ${source}/${file} -o ${made} ${toolArgs}
        DEPENDS ${tool} ${source}/${file}
        COMMENT "${comment}"
        VERBATIM)
      list(APPEND outputs ${made} ${alsoMade})
    elseif(lower MATCHES "\\.sound$")
      # A recipe names its waves itself, so a stamp stands for them.
      get_filename_component(madeDir ${output}/${file} DIRECTORY)
      set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamps/${file}.stamp)
      get_filename_component(stampDir ${stamp} DIRECTORY)
      add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${madeDir} ${stampDir}
        COMMAND kiln-soundgen ${source}/${file} -d ${madeDir}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS kiln-soundgen ${source}/${file}
        COMMENT "Synthesising the recipe ${file}"
        VERBATIM)
      list(APPEND outputs ${stamp})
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
    if(NOT EXISTS ${fontDir}/${ttf})
      message(FATAL_ERROR "The font ${fontDir}/${ttf} is missing: install the packages in .ci/packages "
        "(fonts-dejavu-core and fonts-dejavu-extra) or set KILN_FONT_DIR")
    endif()
    add_custom_command(OUTPUT ${data}/${met}
      COMMAND kiln-fontgen ${fontDir}/${ttf} -o ${data}/${met} --pixels ${pixels}
      DEPENDS kiln-fontgen ${fontDir}/${ttf}
      COMMENT "Rendering ${met}"
      VERBATIM)
    list(APPEND outputs ${data}/${met})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# kiln_speak(OUT VOICE PITCH SPEED WORDS LIST OPTIONS...), for kiln_add_speech:
# one spoken line at OUT below ${data}, from the list file that holds it, with
# kiln-soundgen's options; appends it to ${outputs}.
function(kiln_speak out voice pitch speed words list)
  if(NOT words MATCHES "^[A-Za-z0-9][A-Za-z0-9 ,.!?']*$")
    message(FATAL_ERROR "${list}: \"${words}\" holds more than letters, digits, spaces and , . ! ? '")
  endif()
  if(NOT voice MATCHES "^[a-z][a-z0-9+-]*$" OR NOT pitch MATCHES "^[0-9]?[0-9]$" OR NOT speed MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${list}: a voice is an espeak-ng name, a pitch 0 to 99 and a speed a number")
  endif()
  string(MAKE_C_IDENTIFIER "${out}" flat)
  get_filename_component(dir ${data}/${out} DIRECTORY)
  add_custom_command(OUTPUT ${data}/${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir} ${raw}
    COMMAND ${KILN_ESPEAK_NG} -v ${voice} -p ${pitch} -s ${speed} -w ${raw}/${flat}.wav ${words}
    COMMAND kiln-soundgen --voice ${raw}/${flat}.wav ${ARGN} -o ${data}/${out}
    DEPENDS kiln-soundgen ${list}
    COMMENT "Speaking ${out}"
    VERBATIM)
  set(outputs ${outputs} ${data}/${out} PARENT_SCOPE)
endfunction()

# The "KEY = VALUE" lines of a list file, as two lists.
function(kiln_read_pairs file keysOut valuesOut)
  file(STRINGS ${file} lines REGEX "^[^#].*=")
  set(keys)
  set(values)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^=]*[^= ])[ ]*=[ ]*(.*[^ ])[ ]*$" matched "${line}")
    if(NOT matched)
      message(FATAL_ERROR "${file}: expected \"NAME = WORDS\", not \"${line}\"")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" key)
    list(APPEND keys "${key}")
    list(APPEND values "${CMAKE_MATCH_2}")
  endforeach()
  set(${keysOut} "${keys}" PARENT_SCOPE)
  set(${valuesOut} "${values}" PARENT_SCOPE)
endfunction()

# kiln_add_speech(TARGET DATA_DIR CHARACTERS FILE DRIVERS FILE ANNOUNCER FILE NAMES PREFIX)
# Speaks lines with espeak-ng into DATA_DIR and brings each to the game's
# format with kiln-soundgen --voice. CHARACTERS lists the racers ("name | short
# name | colour | colour | voice | pitch", in kart order); every line "NAME =
# WORDS" of DRIVERS is spoken by each racer in their voice into
# Sounds/Vehicles/KartNN/NAME.wav at 24000 Hz. ANNOUNCER starts with "voice
# VOICE PITCH SPEED" and holds "PATH = WORDS" lines below DATA_DIR; the
# announcer also says racer N's name into PREFIXN.wav. Words are letters,
# digits, spaces and , . ! ? ' only, so they reach espeak-ng as plain text.
function(kiln_add_speech target data)
  cmake_parse_arguments(S "" "CHARACTERS;DRIVERS;ANNOUNCER;NAMES" "" ${ARGN})
  find_program(KILN_ESPEAK_NG espeak-ng REQUIRED)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${S_CHARACTERS} ${S_DRIVERS} ${S_ANNOUNCER})
  set(raw ${CMAKE_CURRENT_BINARY_DIR}/${target}.raw)
  set(outputs)

  file(STRINGS ${S_ANNOUNCER} voiceLine REGEX "^voice ")
  if(NOT voiceLine MATCHES "^voice ([^ ]+) ([0-9]+) ([0-9]+)$")
    message(FATAL_ERROR "${S_ANNOUNCER}: the first line is \"voice VOICE PITCH SPEED\"")
  endif()
  set(announcer ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
  kiln_read_pairs(${S_ANNOUNCER} paths phrases)
  foreach(path phrase IN ZIP_LISTS paths phrases)
    kiln_speak(${path} ${announcer} "${phrase}" ${S_ANNOUNCER} --room 0.25)
  endforeach()

  kiln_read_pairs(${S_DRIVERS} names lines)
  file(STRINGS ${S_CHARACTERS} characters REGEX "^[^#]")
  set(kart 0)
  foreach(character IN LISTS characters)
    string(REPLACE "|" ";" fields "${character}")
    list(LENGTH fields count)
    if(NOT count EQUAL 6)
      message(FATAL_ERROR "${S_CHARACTERS}: expected six fields split by |, not \"${character}\"")
    endif()
    list(TRANSFORM fields STRIP)
    list(GET fields 0 name)
    list(GET fields 4 voice)
    list(GET fields 5 pitch)
    math(EXPR number "${kart} + 1")
    kiln_speak(${S_NAMES}${number}.wav ${announcer} "${name}!" ${S_CHARACTERS} --room 0.25)
    string(LENGTH "${kart}" digits)
    set(folder Sounds/Vehicles/Kart${kart})
    if(digits EQUAL 1)
      set(folder Sounds/Vehicles/Kart0${kart})
    endif()
    foreach(file words IN ZIP_LISTS names lines)
      kiln_speak(${folder}/${file}.wav ${voice} ${pitch} 170 "${words}" ${S_DRIVERS} --rate 24000)
    endforeach()
    set(kart ${number})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
