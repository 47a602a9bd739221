# kiln_add_karts(TARGET OUTPUT_DIR CHARACTERS FILE TEMPLATE DIR SAMPLE FILE)
# The racers' karts, all from one template. For the character on line N of
# CHARACTERS ("name | short name | colour | colour | voice | pitch", colours
# as red:green:blue, in kart order; NN is N counted from 00):
# - TEMPLATE/Kart.cfg filled in and put at the top of the SAMPLE kart's
#   "KHRaycastVehicle" group (so the template's keys are read before the
#   sample's), with TEMPLATE/KartProjectiles.cfg after the group, compiled
#   as "Vehicles\Config\50cc\KartNN.cfg";
# - TEMPLATE/Body.lwd and Driver.lwd in the character's colours, written by
#   kiln-lwo as DATA/Scenes/Vehicles/KartNN/Body.lwo and Driver.lwo, with the
#   clips' scenes (every TEMPLATE/*.lws) beside them;
# - TEMPLATE/KartANIM.anim compiled as "Scenes\Vehicles\KartNN\KartANIM", the
#   kart's chassis visual.
# The template's words: @NN@, @NAME@, @SHORT@, @PAINT@ and @TRIM@ (the two
# colours as three numbers 0 to 1) and @TWEAK0@ to @TWEAK2@ (the engine
# layers' pitch offsets, spread over the karts). Kart 00 is also compiled as
# the fixture "Vehicles\Config\Fixtures\KartNoSet.cfg", whose chassis visual
# is the sample's object, without an animation set.

# A colour "R:G:B" of 0 to 255 as "r g b" of 0 to 1, three decimals each.
function(kiln_colour_fractions colour out)
  if(NOT colour MATCHES "^([0-9]+):([0-9]+):([0-9]+)$")
    message(FATAL_ERROR "a colour is red:green:blue, not \"${colour}\"")
  endif()
  set(fractions)
  foreach(v IN ITEMS ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
    if(v GREATER 255)
      message(FATAL_ERROR "a colour's parts are 0 to 255, not ${v}")
    endif()
    math(EXPR thousandths "(${v} * 1000 + 127) / 255 + 1000")
    string(SUBSTRING ${thousandths} 0 1 whole)
    string(SUBSTRING ${thousandths} 1 3 part)
    math(EXPR whole "${whole} - 1")
    list(APPEND fractions "${whole}.${part}")
  endforeach()
  string(JOIN " " joined ${fractions})
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# One compile of a source to where the engine loads it by name: a stamp command.
function(kiln_compile_named tool source name data stamp)
  get_filename_component(stampDir ${stamp} DIRECTORY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${tool} ${source} --name ${name} --data ${data}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stampDir}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${tool} ${source}
    COMMENT "Compiling ${name}"
    VERBATIM)
endfunction()

function(kiln_add_karts target output)
  cmake_parse_arguments(K "" "CHARACTERS;TEMPLATE;SAMPLE" "" ${ARGN})
  file(GLOB clipScenes RELATIVE ${K_TEMPLATE} CONFIGURE_DEPENDS ${K_TEMPLATE}/*.lws)
  set(sources Kart.cfg KartProjectiles.cfg Body.lwd Driver.lwd KartANIM.anim ${clipScenes})
  list(TRANSFORM sources PREPEND ${K_TEMPLATE}/ OUTPUT_VARIABLE templateFiles)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${K_CHARACTERS} ${K_SAMPLE} ${templateFiles})

  # The sample kart's blocks: everything after the opening of its group.
  file(READ ${K_SAMPLE} sample)
  string(FIND "${sample}" "KHRaycastVehicle {" open)
  if(open EQUAL -1)
    message(FATAL_ERROR "${K_SAMPLE} has no \"KHRaycastVehicle {\" group")
  endif()
  string(LENGTH "KHRaycastVehicle {" openLength)
  math(EXPR open "${open} + ${openLength}")
  string(SUBSTRING "${sample}" ${open} -1 sampleBlocks)
  # The template's, up to the closing of its group.
  file(READ ${K_TEMPLATE}/Kart.cfg template)
  string(FIND "${template}" "}" close REVERSE)
  string(SUBSTRING "${template}" 0 ${close} templateBlocks)
  # The projectile set, after the group.
  file(READ ${K_TEMPLATE}/KartProjectiles.cfg projectileBlocks)

  set(made ${CMAKE_CURRENT_BINARY_DIR}/karts)
  set(stamps ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamps)
  set(outputs)
  file(STRINGS ${K_CHARACTERS} characters REGEX "^[^#]")
  set(kart 0)
  foreach(character IN LISTS characters)
    string(REPLACE "|" ";" fields "${character}")
    list(TRANSFORM fields STRIP)
    list(LENGTH fields fieldCount)
    if(NOT fieldCount EQUAL 6)
      message(FATAL_ERROR "${K_CHARACTERS}: \"${character}\" is not name | short name | colour | colour | voice | pitch")
    endif()
    list(GET fields 0 NAME)
    list(GET fields 1 SHORT)
    list(GET fields 2 first)
    list(GET fields 3 second)
    kiln_colour_fractions(${first} PAINT)
    kiln_colour_fractions(${second} TRIM)
    if(kart LESS 10)
      set(NN "0${kart}")
    else()
      set(NN "${kart}")
    endif()
    # Neighbouring karts' engines far apart: the offsets in the order 0, 3, 6, 1, 4, 7, 2, 5.
    math(EXPR spread "(${kart} * 3) % 8")
    math(EXPR TWEAK0 "${spread} * 600 - 2100")
    math(EXPR TWEAK1 "${spread} * 700 - 2450")
    math(EXPR TWEAK2 "${spread} * 800 - 2800")

    set(dir ${made}/Kart${NN})
    file(CONFIGURE OUTPUT ${dir}/Kart.cfg CONTENT "${templateBlocks}${sampleBlocks}${projectileBlocks}" @ONLY)
    foreach(source Body.lwd Driver.lwd KartANIM.anim ${clipScenes})
      configure_file(${K_TEMPLATE}/${source} ${dir}/${source} @ONLY)
    endforeach()

    set(scenes ${output}/DATA/Scenes/Vehicles/Kart${NN})
    foreach(object Body Driver)
      add_custom_command(OUTPUT ${scenes}/${object}.lwo
        COMMAND ${CMAKE_COMMAND} -E make_directory ${scenes}
        COMMAND kiln-lwo ${dir}/${object}.lwd -o ${scenes}/${object}.lwo
        DEPENDS kiln-lwo ${dir}/${object}.lwd
        COMMENT "Writing kart ${NN}'s ${object}"
        VERBATIM)
      list(APPEND outputs ${scenes}/${object}.lwo)
    endforeach()
    foreach(clip IN LISTS clipScenes)
      add_custom_command(OUTPUT ${scenes}/${clip}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${scenes}
        COMMAND ${CMAKE_COMMAND} -E copy ${dir}/${clip} ${scenes}/${clip}
        DEPENDS ${dir}/${clip}
        VERBATIM)
      list(APPEND outputs ${scenes}/${clip})
    endforeach()
    kiln_compile_named(kiln-cfgc ${dir}/Kart.cfg "Vehicles\\Config\\50cc\\Kart${NN}.cfg" ${output}/DATA
      ${stamps}/Kart${NN}.cfg.stamp)
    kiln_compile_named(kiln-atf ${dir}/KartANIM.anim "Scenes\\Vehicles\\Kart${NN}\\KartANIM" ${output}/DATA
      ${stamps}/Kart${NN}.anim.stamp)
    list(APPEND outputs ${stamps}/Kart${NN}.cfg.stamp ${stamps}/Kart${NN}.anim.stamp)

    if(kart EQUAL 0)
      file(READ ${dir}/Kart.cfg fixture)
      string(REPLACE "ChassisV = Scenes\\Vehicles\\Kart00\\Kart" "ChassisV = Objects\\Vehicles\\KartChassis.lwo"
        fixture "${fixture}")
      file(CONFIGURE OUTPUT ${made}/KartNoSet.cfg CONTENT "${fixture}" @ONLY)
      kiln_compile_named(kiln-cfgc ${made}/KartNoSet.cfg "Vehicles\\Config\\Fixtures\\KartNoSet.cfg" ${output}/DATA
        ${stamps}/KartNoSet.cfg.stamp)
      list(APPEND outputs ${stamps}/KartNoSet.cfg.stamp)
    endif()
    math(EXPR kart "${kart} + 1")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
